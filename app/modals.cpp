// The modal dialogs of the photo side. Menus, shortcuts and the RAW choice
// raise a request flag; the next call opens the popup and clears the flag.
// Every dialog opens through openRequestedQuestion: while another question is
// on screen a request waits for its answer, and never replaces it.
#include <algorithm>
#include <cstring>

#include <SDL.h>

#include "app/app.h"
#include "app/export_paths.h"
#include "app/image_loader.h"
#include "grade/image_paths.h"
#include "grade/xmp_sidecar.h"
#include "photo_ui/panels/open_popups.h"
#include "platform/file_dialog.h"
#include "imgui.h"

namespace {

const ImVec4 kAmber(1.0f, 0.8f, 0.0f, 1.0f);
const ImVec4 kWarning(1.0f, 80 / 255.0f, 50 / 255.0f, 1.0f);
const ImVec4 kLink(0.45f, 0.7f, 1.0f, 1.0f);
constexpr const char* kVersion = "0.1";
constexpr const char* kSiteText = "oxtaline.org";
constexpr const char* kSiteAddress = "https://oxtaline.org";

// Auto-resize fits the window to its contents every frame, so a section that comes and goes, such
// as JPEG quality, changes the dialog's height by itself.
constexpr ImGuiWindowFlags kModalFlags = ImGuiWindowFlags_AlwaysAutoResize;

// The text goes through "%s" so that a percent sign in it is shown and not read as a format.
void greyText(const char* text) { ImGui::TextDisabled("%s", text); }

// Taking the buffer by array reference deduces N, so InputText gets the true capacity, terminator
// included, and a plain pointer will not compile. The label is drawn as a line of its own; the id
// starts with ## and shows nothing, but must differ from the other fields in the window.
template <size_t N>
void labelledField(const char* label, const char* id, char (&buffer)[N]) {
    ImGui::TextUnformatted(label);
    ImGui::SetNextItemWidth(320);
    ImGui::InputText(id, buffer, N);
}

}  // namespace

// Draws each dialog in turn, and each one returns early unless its popup is open. The style is
// pushed before the popups begin because ImGui reads padding and background at that point. Pushes
// and pops must stay equal: two variables and one colour here.
void App::drawModals() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 16));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(22 / 255.0f, 22 / 255.0f, 22 / 255.0f, 1.0f));
    drawNewProjectModal();
    drawRawImportModal();
    drawExportModal();
    drawAboutModal();
    drawProjectSettingsModal();
    drawMetadataModal();
    drawExportQuitModal();  // before the unsaved-changes question that may follow it in the same frame
    drawExportOpenModal();
    drawQuitModal();
    drawTimelineReplaceModal();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

// Photo and project edits are tracked by a flag, the video side by comparing its present signature
// with the saved one. A differing signature is enough by itself, even with modified false.
bool App::hasUnsavedChanges() const {
    return modified || videoContentSignature() != savedContentSignature;
}

// Saves the way "Save" in the unsaved-changes dialogs does: Save As for a
// project never saved (its dialog runs at once, inside this frame), else in
// place. True only when the project is now saved; otherwise the status line
// says the current project is kept.
bool App::saveBeforeLeaving() {
    if (projectPath.empty()) saveProjectAs();
    else saveProject(projectPath);
    // The outcome is read from the state the save left behind, not from a return value. A Save As
    // that ends without a path leaves projectPath empty, so a project with no edits is still not
    // counted as saved.
    if (!modified && !projectPath.empty()) return true;
    statusText = "Not saved: the current project is kept";
    return false;
}

// Shows one of two questions under the same title: the three-way one when there was unsaved work
// at opening, a plain confirmation otherwise.
void App::drawNewProjectModal() {
    // The state is sampled once, on the call that opens the popup, so the buttons cannot change
    // under the user while the question is on screen.
    if (openRequestedQuestion(newProjectRequested, "New Project")) newProjectDirty = hasUnsavedChanges();
    if (!ImGui::BeginPopupModal("New Project", nullptr, kModalFlags)) return;
    if (newProjectDirty) {
        ImGui::TextColored(kAmber, "Unsaved Changes");
        ImGui::TextWrapped("Save the current project before starting a new one?");
        ImGui::Separator();
        if (ImGui::Button("Save", ImVec2(80, 0))) {
            // After a failed save the dialog still closes, but newProject is not called, and the
            // status line set by saveBeforeLeaving explains why nothing happened.
            if (saveBeforeLeaving()) newProject();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine(0, 8);
        if (ImGui::Button("Don't Save", ImVec2(100, 0))) {
            newProject();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine(0, 8);
        if (ImGui::Button("Cancel", ImVec2(80, 0))) ImGui::CloseCurrentPopup();
    } else {
        ImGui::TextUnformatted("Start a new project?");
        ImGui::Separator();
        // ImGui shows only the part before ##, while the whole string makes the id, so this button
        // can repeat the title's words without sharing an id.
        if (ImGui::Button("New Project##confirm", ImVec2(110, 0))) {
            newProject();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine(0, 8);
        if (ImGui::Button("Cancel", ImVec2(80, 0))) ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// pendingRawPath holds the file the question is about, and every way out (copy, confirmed
// original, cancel) clears it. Opening the original takes two steps: the first button only reveals
// the warning, the second one starts the load.
void App::drawRawImportModal() {
    // Button returns true only in the frame of the click, so the second step needs a value that
    // lasts across frames to stay visible until it is answered.
    static bool confirmOpenOriginal = false;
    openRequestedQuestion(rawDialogRequested, "RAW Import");
    if (!ImGui::BeginPopupModal("RAW Import", nullptr, kModalFlags)) return;
    ImGui::TextColored(kAmber, "RAW File Detected");
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460);
    ImGui::Text("File: %s", pendingRawPath.c_str());
    ImGui::TextUnformatted(
        "Korvane never modifies your original file. Pixel edits are applied non-destructively at export time.\n\n"
        "To keep an ungraded copy alongside your exports, work from a duplicate now:");
    ImGui::PopTextWrapPos();
    ImGui::Checkbox("Remember my choice for this session", &rememberRawChoice);
    ImGui::Separator();
    if (ImGui::Button("Create Copy & Open", ImVec2(180, 0))) {
        rawChoiceCopy = true;
        // A local copy keeps the path intact for both arguments, whatever happens to the member
        // during the call.
        const std::string path = pendingRawPath;
        startLoading(path, rawWorkingCopyPath(path));
        pendingRawPath.clear();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Open Original", ImVec2(120, 0))) confirmOpenOriginal = true;
    if (confirmOpenOriginal) {
        // The colour covers the warning text alone; it is popped before the buttons so that their
        // labels keep the normal colour.
        ImGui::PushStyleColor(ImGuiCol_Text, kWarning);
        ImGui::TextWrapped(
            "Are you sure? Working on the original RAW means exports will be saved alongside it. The RAW data is "
            "never overwritten.");
        ImGui::PopStyleColor();
        if (ImGui::Button("Yes, open original", ImVec2(140, 0))) {
            rawChoiceCopy = false;
            const std::string path = pendingRawPath;
            startLoading(path, "");
            pendingRawPath.clear();
            confirmOpenOriginal = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine(0, 8);
        // Two Cancel buttons can be in this window at once. The suffixes ##ro and ##rawdlg give
        // them separate ids; this one only withdraws the second step and leaves the dialog open.
        if (ImGui::Button("Cancel##ro", ImVec2(80, 0))) confirmOpenOriginal = false;
    }
    if (ImGui::Button("Cancel##rawdlg", ImVec2(80, 0))) {
        pendingRawPath.clear();
        // Cancelling makes no choice, so a ticked box is cleared here; otherwise the session would
        // remember a choice that was not made.
        rememberRawChoice = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

namespace {

// The extension serves both the file dialog's filter and exportPathForFormat, which compares it
// with a lowercased ending. It must therefore be lowercase and have no dot.
struct PhotoExportFormat {
    const char* label;
    const char* extension;
    const char* filterName;
};
// exportFormat is an index into this table, so the order matters: JPEG must stay at 1, where the
// quality controls are shown. The combo loop and the clamps in drawExportModal count on five
// entries and need changing along with the table.
const PhotoExportFormat kExportFormats[] = {
    {"PNG  (lossless, 8-bit)", "png", "PNG"},       {"JPEG  (lossy, 8-bit)", "jpg", "JPEG"},
    {"BMP  (lossless, 8-bit)", "bmp", "BMP"},       {"TGA  (lossless, 8-bit)", "tga", "TGA"},
    {"HDR  (Radiance RGBE, float)", "hdr", "HDR"},
};

// A width and height of 0 stand for the source size; -1 marks the custom entry, which leaves the
// typed numbers alone.
struct SizePreset {
    const char* label;
    int width, height;
};
// The combo in drawExportModal loops over exactly twelve entries, so adding or removing one means
// changing that count too.
const SizePreset kSizePresets[] = {
    {"Original", 0, 0},
    {"4K UHD  3840x2160", 3840, 2160},
    {"2K  2048x1152", 2048, 1152},
    {"Full HD  1920x1080", 1920, 1080},
    {"HD  1280x720", 1280, 720},
    {"Square post  1080x1080", 1080, 1080},
    {"Portrait post  1080x1350", 1080, 1350},
    {"Story  1080x1920", 1080, 1920},
    {"Landscape post  1200x675", 1200, 675},
    {"Profile banner  1584x396", 1584, 396},
    {"Page cover  820x312", 820, 312},
    {"Custom...", -1, -1},
};

// Each bound is exclusive: 85 is below 88 and reads "Photo", 92 is below 96 and reads "High
// Print", and 96 to 100 read "Maximum".
const char* qualityClass(int q) {
    return q < 60 ? "Low" : q < 75 ? "Web" : q < 88 ? "Photo" : q < 96 ? "High Print" : "Maximum";
}

// Copies at most 2047 bytes and always terminates, so a longer path is cut to fit. memcpy needs
// text to lie outside the buffer; callers pass a separate string, never the buffer itself.
void copyPath(char (&buffer)[2048], const std::string& text) {
    const size_t n = std::min(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

// Puts the suffix before the last dot: "shot.png" with "_final" gives "shot_final.png", and a path
// without a dot just gets it at the end. Suffixes add up, so "_v1" pressed next gives
// "shot_final_v1.png".
std::string exportPathWithSuffix(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

// Makes the path end in the format's extension, ignoring case: "SHOT.JPG" for jpg comes back
// unchanged. A different ending is kept and the new one added after it, so "shot.png" for jpg
// becomes "shot.png.jpg".
std::string exportPathForFormat(const std::string& path, const std::string& extension) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = path.substr(dot + 1);
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast to unsigned char first.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == extension) return path;
    }
    return path + "." + extension;
}

// The widgets edit the App's export members directly, so format, quality, size and path survive
// closing the dialog, Cancel included. The three statics do the same for choices used only here,
// for as long as the program runs.
void App::drawExportModal() {
    static bool lockAspect = true;
    static bool embedXmpOnExport = true;
    static int sizePresetIndex = 0;
    openRequestedQuestion(exportDialogRequested, "Export Image");
    if (!ImGui::BeginPopupModal("Export Image", nullptr, kModalFlags | ImGuiWindowFlags_NoScrollbar)) return;
    ImGui::SeparatorText("Format");
    ImGui::SetNextItemWidth(280);
    // The clamp keeps the lookup inside the table for any stored value; an index of 7, for
    // example, shows the last format.
    if (ImGui::BeginCombo("##fmt", kExportFormats[std::clamp(exportFormat, 0, 4)].label)) {
        for (int i = 0; i < 5; ++i)
            if (ImGui::Selectable(kExportFormats[i].label, exportFormat == i)) exportFormat = i;
        ImGui::EndCombo();
    }
    if (exportFormat == 1) {
        ImGui::Text("JPEG Quality:  %d%%  (%s)", jpegQuality, qualityClass(jpegQuality));
        ImGui::SetNextItemWidth(280);
        ImGui::SliderInt("##jq", &jpegQuality, 1, 100, "%d");
        // Tighter spacing for the quick buttons, on top of the spacing set by drawModals. It is
        // popped inside the same branch, so the stack stays balanced when the format is not JPEG.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 0));
        const std::pair<const char*, int> quick[] = {{"Web 75", 75}, {"Photo 85", 85}, {"Print 92", 92}, {"Max 100", 100}};
        for (size_t i = 0; i < 4; ++i) {
            if (i > 0) ImGui::SameLine();
            if (ImGui::SmallButton(quick[i].first)) jpegQuality = quick[i].second;
        }
        ImGui::PopStyleVar();
    }

    ImGui::SeparatorText("Output Size");
    ImGui::SetNextItemWidth(280);
    if (ImGui::BeginCombo("##szp", kSizePresets[sizePresetIndex].label)) {
        for (int i = 0; i < 12; ++i) {
            if (!ImGui::Selectable(kSizePresets[i].label, sizePresetIndex == i)) continue;
            sizePresetIndex = i;
            // "Original" passes this test and writes zeros, meaning the source size. "Custom..."
            // with -1 changes only the selected label and keeps the present width and height.
            if (kSizePresets[i].width >= 0) {
                exportWidth = kSizePresets[i].width;
                exportHeight = kSizePresets[i].height;
            }
        }
        ImGui::EndCombo();
    }
    // Both values are divisors in the aspect calculation below, so a target size of zero is raised
    // to 1.
    const int sw = std::max(1, targetWidth), sh = std::max(1, targetHeight);
    ImGui::SetNextItemWidth(100);
    // InputInt returns true only when its value was edited, so the side being typed in leads and
    // the other follows. With a 6000x4000 source, a width of 1500 gives a height of 1000; the cast
    // drops fractions, so 1000 gives 666. A zero width leaves the height as it was.
    if (ImGui::InputInt("W##ow", &exportWidth, 0, 0) && lockAspect && exportWidth > 0)
        exportHeight = static_cast<int>(static_cast<float>(exportWidth) * sh / sw);
    ImGui::SameLine(0, 4);
    ImGui::SetNextItemWidth(100);
    if (ImGui::InputInt("H##oh", &exportHeight, 0, 0) && lockAspect && exportHeight > 0)
        exportWidth = static_cast<int>(static_cast<float>(exportHeight) * sw / sh);
    ImGui::SameLine(0, 6);
    ImGui::Checkbox("Lock aspect##la", &lockAspect);
    // Runs after both fields, so a negative entry becomes 0 and falls back to the source size.
    exportWidth = std::max(0, exportWidth);
    exportHeight = std::max(0, exportHeight);
    ImGui::Indent();
    // Each side falls back by itself: a width of 1920 with a height of 0 on a 6000x4000 source is
    // shown as 1920 x 4000.
    ImGui::TextDisabled("Output: %d x %d px  (0 = use source %dx%d)", exportWidth ? exportWidth : sw,
                        exportHeight ? exportHeight : sh, sw, sh);
    ImGui::Unindent();

    ImGui::SeparatorText("File");
    ImGui::SetNextItemWidth(284);
    ImGui::InputText("##ep", exportPath, sizeof exportPath);
    ImGui::SameLine(0, 4);
    if (ImGui::Button("Browse##eb")) {
        std::vector<file_dialog::Filter> filters;
        // The filters come from the format table, so a format added there appears in the file
        // dialog as well.
        for (const PhotoExportFormat& f : kExportFormats) filters.push_back({f.filterName, f.extension});
        const file_dialog::Result r = file_dialog::saveFile(filters, {}, exportPath);
        // A cancelled dialog matches neither branch and leaves the path and the status line
        // untouched.
        if (r.chosen()) copyPath(exportPath, r.paths.front());
        else if (r.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = r.error;
    }
    ImGui::TextDisabled("Suffix:");
    for (const char* suffix : {"_grade", "_final", "_export", "_v1", "_print"}) {
        ImGui::SameLine();
        // exportPathWithSuffix builds a new string before copyPath writes, so the buffer is never
        // copied onto itself.
        if (ImGui::SmallButton(suffix)) copyPath(exportPath, exportPathWithSuffix(exportPath, suffix));
    }
    ImGui::Checkbox("Embed metadata as XMP sidecar on export", &embedXmpOnExport);
    ImGui::Separator();
    if (ImGui::Button("Export", ImVec2(110, 0))) {
        // With an empty field the name comes from the source picture: a stem of "shot" becomes
        // "shot_grade", and the next line adds the ending, "shot_grade.png" for PNG.
        std::string path = exportPath[0] ? std::string(exportPath) : fileStem(imagePath) + "_grade";
        path = exportPathForFormat(path, kExportFormats[std::clamp(exportFormat, 0, 4)].extension);
        exportImage(path);
        // The status text is the only sign of success used here; rfind with position 0 tests for a
        // prefix. The success message must go on starting with "Exported", or the sidecar is
        // silently skipped. The sidecar is written for the source picture, not for the exported
        // file.
        if (embedXmpOnExport && !imagePath.empty() && statusText.rfind("Exported", 0) == 0) {
            std::string error;
            // The sidecar's outcome is appended, so the export message stays readable and a
            // sidecar error does not hide that the picture was written.
            statusText += writeXmpSidecar(imagePath, metadata, &error) ? std::string("  + XMP") : "  (" + error + ")";
        }
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Cancel", ImVec2(80, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void App::drawAboutModal() {
    openRequestedQuestion(aboutRequested, "About Korvane");
    if (!ImGui::BeginPopupModal("About Korvane", nullptr, kModalFlags)) return;
    ImGui::TextUnformatted("Korvane");
    ImGui::TextDisabled("Version %s", kVersion);
    ImGui::TextColored(kLink, "%s", kSiteText);
    // The hover, rectangle and click queries all refer to the last item drawn, so nothing may be
    // drawn between the link text and them.
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, b.y), b, IM_COL32(115, 180, 255, 255), 1.0f);
    }
    if (ImGui::IsItemClicked()) SDL_OpenURL(kSiteAddress);
    ImGui::Separator();
    // ImGui does not close a modal on Esc by itself, so the key is tested here.
    if (ImGui::Button("OK", ImVec2(80, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, true)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void App::drawProjectSettingsModal() {
    openRequestedQuestion(projectSettingsRequested, "Project Settings");
    if (!ImGui::BeginPopupModal("Project Settings", nullptr, kModalFlags)) return;
    // The temporary string from fileStem lives until the end of this statement, and Text formats
    // it before returning, so the pointer stays valid long enough.
    ImGui::Text("Source image: %s", imagePath.empty() ? "(none)" : fileStem(imagePath).c_str());
    if (pictureLoaded()) ImGui::Text("Dimensions: %d x %d px", pipeline.sourceWidth, pipeline.sourceHeight);
    ImGui::SeparatorText("Export output size override");
    greyText("0 = use source dimensions");
    ImGui::SetNextItemWidth(120);
    ImGui::InputInt("Width##ps", &overrideWidth, 1, 100);
    ImGui::SetNextItemWidth(120);
    ImGui::InputInt("Height##ps", &overrideHeight, 1, 100);
    // The minus button can step from 0 to -1, and 0 is the lowest value with a meaning.
    if (overrideWidth < 0) overrideWidth = 0;
    if (overrideHeight < 0) overrideHeight = 0;
    // Copied on every frame the dialog is open, and always as a pair: 1920 and 0 set the export
    // width to 1920 and the height to the source's. With both at zero the export size is left as
    // it is.
    if (overrideWidth != 0 || overrideHeight != 0) {
        exportWidth = overrideWidth;
        exportHeight = overrideHeight;
    }
    ImGui::Separator();
    if (ImGui::Button("OK", ImVec2(80, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// The fields edit the live metadata, so OK only closes the dialog and there is nothing to cancel.
// The sidecar button writes at once, independently of saving the project.
void App::drawMetadataModal() {
    openRequestedQuestion(metadataRequested, "Image Metadata");
    if (!ImGui::BeginPopupModal("Image Metadata", nullptr, kModalFlags)) return;
    greyText("Fields are saved in the .oxproj file and as a .xmp sidecar.");
    const ImageMetadata before = metadata;
    labelledField("Title", "##mt", metadata.title);
    labelledField("Author", "##ma", metadata.author);
    labelledField("Copyright", "##mc", metadata.copyright);
    ImGui::TextUnformatted("Description");
    ImGui::InputTextMultiline("##md", metadata.description, sizeof metadata.description, ImVec2(320, 60));
    labelledField("Keywords", "##mk", metadata.keywords);
    ImGui::SameLine();
    greyText("(comma-separated)");
    // Comparing raw bytes with the copy taken before the fields works only while ImageMetadata
    // holds plain character arrays; a std::string member would break it. The flag is only ever
    // raised here, so typing the old text back does not clear it.
    if (std::memcmp(&before, &metadata, sizeof metadata) != 0) modified = true;
    ImGui::Separator();
    if (ImGui::Button("Save XMP Sidecar", ImVec2(150, 0))) {
        std::string error;
        if (imagePath.empty()) statusText = "No image loaded";
        else if (writeXmpSidecar(imagePath, metadata, &error)) statusText = "XMP saved";
        else statusText = "XMP error: " + error;
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("OK", ImVec2(60, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// A new or closed timeline leaves the project's grade and picture without
// the file they were saved in, so unsaved work of any kind is asked about.
void App::replaceTimelineAfterAsking(std::string title, std::string question, std::function<void()> replace) {
    replaceAfterAsking(hasUnsavedChanges(), std::move(title), std::move(question), std::move(replace));
}

// Runs `replace` by way of post, at once or after the question in drawTimelineReplaceModal. The
// caller decides what counts as unsaved. The strings and the function are taken by value and
// moved, since they must outlive this call while the user decides.
void App::replaceAfterAsking(bool unsaved, std::string title, std::string question, std::function<void()> replace) {
    // One replacement waits for its answer at a time; a second is refused
    // rather than run behind the question or put in the first one's place.
    if (timelineReplace.replace) {
        statusText = "Answer \"" + timelineReplace.title + "\" first";
        return;
    }
    if (!unsaved) {
        post(std::move(replace));
        return;
    }
    // Sets the request flag that opens the popup on the next draw. The stored function also marks
    // the slot as taken until the answer resets it.
    timelineReplace = {true, std::move(title), std::move(question), std::move(replace)};
}

// The New Project question for what replaces the project or empties the
// timeline; the replacement itself runs between frames, once saved or given up.
void App::drawTimelineReplaceModal() {
    TimelineReplace& pending = timelineReplace;
    openRequestedQuestion(pending.requested, pending.title.c_str());
    // An empty title means nothing is pending, and ImGui does not accept an empty window name, so
    // that test comes first. The title is also the popup's id and must stay the same until the
    // answer.
    if (pending.title.empty() || !ImGui::BeginPopupModal(pending.title.c_str(), nullptr, kModalFlags)) return;
    ImGui::TextColored(kAmber, "Unsaved Changes");
    ImGui::TextWrapped("%s", pending.question.c_str());
    ImGui::Separator();
    bool answered = false;
    if (ImGui::Button("Save", ImVec2(80, 0))) {
        if (saveBeforeLeaving()) post(std::move(pending.replace));
        answered = true;
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Don't Save", ImVec2(100, 0))) {
        post(std::move(pending.replace));
        answered = true;
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) answered = true;
    // The reset waits until all the buttons are drawn, since it empties the title, the question
    // and the function. It also drops the replacement after Cancel or a failed save and frees the
    // slot for the next request.
    if (answered) {
        ImGui::CloseCurrentPopup();
        pending = TimelineReplace();
    }
    ImGui::EndPopup();
}

// A running export is asked about first and unsaved work second, so with both the user answers two
// questions in turn.
void App::requestQuit() {
    if (videoMode.exportRun.exporting) exportQuitRequested = true;
    else quitUnlessUnsaved();
}

void App::quitUnlessUnsaved() {
    if (hasUnsavedChanges()) quitRequested = true;
    else quit();
}

// The export is stopped here rather than left to the shutdown: ffmpeg is
// ended and its partly written file removed, the earlier file of that name kept.
void App::quit() {
    if (videoMode.exportRun.exporting) videoMode.finishExport(true);
    // Only a flag is cleared and the current frame goes on, which is why drawQuitModal can still
    // close its popup after calling quit.
    running = false;
}

// A quit question opened in place of the export's dialog, which therefore
// closed; going back opens it again, on the run or on the result it ended with.
void App::backFromQuitting() {
    if (videoMode.exportRun.exporting || videoMode.exportRun.exportDone) videoMode.showExportDialog = true;
}

// Asked while a video export runs. Stopping goes on to the unsaved-changes
// question, and the export ends only when the program does; going back (or
// Esc) keeps the export running.
void App::drawExportQuitModal() {
    // The one question opened in another's place: during a run only the
    // export's own dialog is on screen, and backFromQuitting opens it again.
    if (exportQuitRequested) {
        ImGui::OpenPopup("Quit##export");
        exportQuitRequested = false;
    }
    if (!ImGui::BeginPopupModal("Quit##export", nullptr, kModalFlags)) return;
    ImGui::TextColored(kAmber, "Export Running");
    ImGui::TextWrapped("A video export is still running. Stop it and quit?");
    ImGui::Separator();
    if (ImGui::Button("Stop Export and Quit", ImVec2(170, 0))) {
        // Closed before the next step so that the unsaved-changes question, drawn later in the
        // same frame, does not find this one in its way.
        ImGui::CloseCurrentPopup();
        quitUnlessUnsaved();
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Keep Exporting", ImVec2(130, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        ImGui::CloseCurrentPopup();
        backFromQuitting();
    }
    ImGui::EndPopup();
}

// Asked only with unsaved work; Cancel, Esc or a failed save keep the program running.
void App::drawQuitModal() {
    openRequestedQuestion(quitRequested, "Quit");
    if (!ImGui::BeginPopupModal("Quit", nullptr, kModalFlags)) return;
    ImGui::TextColored(kAmber, "Unsaved Changes");
    ImGui::TextWrapped("Save the current project before quitting?");
    ImGui::Separator();
    if (ImGui::Button("Save", ImVec2(80, 0))) {
        if (saveBeforeLeaving()) quit();
        else backFromQuitting();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Don't Save", ImVec2(100, 0))) {
        // With an export running, this is where it finally stops, inside quit; until then Cancel
        // could still go back to it.
        quit();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine(0, 8);
    if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        backFromQuitting();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
