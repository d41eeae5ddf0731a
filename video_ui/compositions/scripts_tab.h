// The pieces of the Scripts window that its callers share.
#pragma once

#include <string>

class VideoMode;
struct ImGuiInputTextCallbackData;

// The body of one language tab of the Scripts window ("css", "js" or "py"):
// its switch, the examples, "Clear", the editor and the reference.
void drawScriptTab(VideoMode& vm, const char* key, std::string& text, bool& on);
// The editor's resize callback: the std::string in UserData takes the new
// length, and the editor its new buffer.
int scriptTextResize(ImGuiInputTextCallbackData* data);
