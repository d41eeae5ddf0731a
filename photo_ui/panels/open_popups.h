// What is open over the windows decides where keys go and when a question
// may open. While a text field has the keyboard, or a popup of any kind is on
// screen (a modal question, a menu, a context menu, a combo's open list), the
// keys belong to that field or popup alone: no shortcut acts behind it. A
// question opens only when no other question is on screen, so a request never
// replaces or drops the question another request raised.
#pragma once

// True while a text field has the keyboard or any popup is open; every
// shortcut checks it first. The open field or popup still gets its keys.
bool keysHeldByOpenWindow();

// Opens the modal popup `name` when `requested` is set and clears it. While
// another question is open the request waits, set, for a later frame; a
// request for the question already on screen asks it afresh. True in the
// frame it opens.
bool openRequestedQuestion(bool& requested, const char* name);
