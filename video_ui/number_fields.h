// The number fields of the video editor's windows: besides Ctrl+click, a
// double click on a slider turns it into a field that takes a typed number,
// as the interface library's drag fields do by themselves. The field opens
// with the value from before the double click's first press (which already
// moved a slider's grab), Enter keeps the typed number and Escape gives back
// that earlier value exactly; the double click takes no undo step beyond the
// one its first press took, and an entry given up with Escape tells the undo
// memory, which then takes that step back too.
#pragma once

#include <cstddef>
#include <functional>

// Call right after a slider or drag field that edits `value` (a number, or
// an array of them), with `before` the value it held before the widget's
// call in this frame, and before anything asks whether the item was
// activated: the second press of a double click does not count as a new
// activation. True when it gave `value` back its earlier value: the caller
// then takes it as an edit of the widget.
bool typeNumberOnDoubleClick(void* value, const void* before, size_t size);

template <typename T>
bool typeNumberOnDoubleClick(T& value, const T& before) {
    return typeNumberOnDoubleClick(&value, &before, sizeof(T));
}

// How the undo memory of the windows hears of number entries, set by its
// owner: `editBegins` when a press begins an edit of a field, before the
// caller takes its undo snapshot; `entryGivenUp` when the number entry of
// that edit was given up with Escape (its value given back in the same call).
struct NumberEditHooks {
    std::function<void()> editBegins;
    std::function<void()> entryGivenUp;
    const void* owner = nullptr;
};
NumberEditHooks& numberEditHooks();
