// The grading panels' state from one frame to the next, with the hooks
// through which the panels reach App services. One instance lives in the App.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grade/records/tone_profile.h"

struct SDL_Cursor;
struct GradeState;
class Pipeline;

// One mask preview texture of the masks panel.
struct MaskThumb {
    unsigned texture = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> grey;  // bytes last uploaded
    int lastUsed = 0;           // `maskFrame` when last asked for
};

// Facts and hooks about the picture being graded, rebuilt by the App every frame.
struct PanelPicture {
    std::function<bool(std::vector<uint8_t>& rgba, int& w, int& h)> analysisPicture;
    std::string cameraMake, cameraModel, lensModel;
    float focalLength = 0, focal35 = 0, aperture = 0, subjectDistance = 0;
    bool guideEditing = true;
    int width = 0, height = 0;
    bool videoMode = false;
    bool clipSelected = false;
    bool clipPictureReady = false;
    std::function<int()> applyToAllClips;
};

// A file chosen in a dialog that ran between frames, kept until the panel
// that asked for it takes it in its next frame (the grade it edits may have
// been replaced in between, so the dialog itself touches no grade).
struct DialogAnswer {
    std::string purpose;  // which panel action asked, e.g. "match.picture"
    std::string path;
};

// The editor's last compile check of one pass: the program it built, known
// by the frame of the check, so it can be deleted when nothing used it.
struct EditorCheck {
    std::string text;
    bool built = false;  // the check made a new program
    int32_t frame = 0;   // the chain's frame counter at the check
};

struct GradePanelState {
    std::string flareStatus;
    // RGBA8 pixels of the picture being graded at w x h; with baseOnly the
    // look blocks are switched off first.
    std::function<bool(std::vector<uint8_t>& rgba, int w, int h, bool baseOnly)> renderPicture;
    std::string matchStatus;
    std::map<std::string, MaskThumb> maskThumbs;
    // The texture of a mask thumbnail by key, uploaded again only when its
    // grey bytes or size change; 0 without an upload hook.
    unsigned maskThumbTexture(const std::string& key, const std::vector<uint8_t>& grey, int w, int h);
    // Set by the App once: fills a 2D RGBA8 texture (made when `texture` is 0)
    // with w x h pixels and returns its name; and deletes one. The panels make
    // no GL calls themselves.
    std::function<unsigned(unsigned texture, const std::vector<uint8_t>& rgba, int w, int h)> uploadMaskThumb;
    std::function<void(unsigned texture)> deleteMaskThumb;
    // Opens the system's dialog for a depth map picture between frames and
    // makes the chosen file the edited grade's depth map. Set by the App.
    std::function<void()> chooseDepthMapFile;
    std::vector<uint8_t> thumbPixels;
    int thumbW = 0, thumbH = 0;
    double thumbTime = -10.0;
    std::string thumbKey;
    int maskFrame = 0;
    int renamingMask = -1;
    std::string renameText;
    bool newMaskMenuOpen = false;
    std::string maskStatus;
    int leakTab = 0;
    int selectedShader = -1;
    int editorShader = -1;
    int editorPass = 0;
    std::string editorText;
    std::string editorSaveStatus;  // why the last "Save as..." failed; empty after a save that worked
    bool editorOpen = false;
    bool editorLive = false;
    int curveDragPoint = -1;  // curve point being dragged, -1 none
    SDL_Cursor* pickCursor = nullptr;
    std::function<void()> exportFilmPreset;
    std::function<void()> importFilmPreset;
    std::string filmStatus;
    std::function<void()> openProfileBuilder;
    bool filmBaking = false;
    PanelPicture picture;
    bool clipAlone = false;
    std::string lensStatus;
    // The lens AUTO FROM PHOTO chose from the camera's mount and the focal
    // length alone, the picture naming none; shown as a guess while the
    // profile is that lens. A lens picked from the list is no guess.
    std::string guessedLens;
    // Panel title of the grade being edited (file stem, layer or clip name).
    std::string title;
    // The grade being edited is not the one the history holds (a video
    // clip's own grade): HISTORY's steps and rows are disabled, since a jump
    // would copy a state of the other grade over it.
    bool historyLocked = false;
    // Runs a task between interface frames (the App's main-thread list), set
    // once at start-up; file dialogs go through it. Empty: the task runs at once.
    std::function<void(std::function<void()>)> runBetweenFrames;
    std::vector<DialogAnswer> dialogAnswers;
    EditorCheck editorChecks[5];  // the Image pass, then Buffers A to D

    // Renders the picture for analysis (400 columns wide) and measures its tones.
    bool measureTones(ToneProfile& out, int pictureWidth, int pictureHeight, bool baseOnly);
    bool drawCustomShadersPanel(GradeState& grade, Pipeline& pipeline);
    void drawShaderEditor(GradeState& grade, Pipeline& pipeline, bool& changed);
};
