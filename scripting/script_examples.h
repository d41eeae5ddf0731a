// The built-in example scripts of the Scripts window (five CSS, four
// JavaScript, three Python) and the short reference text of each language.
#pragma once

#include <string>
#include <vector>

struct ScriptExample {
    std::string name;      // the entry of the "Insert an example..." list
    std::string language;  // "css", "js" or "py": the tab that offers it
    std::string source;    // the script text inserted; ends with a newline
};

// The twelve examples, CSS first, then JavaScript, then Python.
const std::vector<ScriptExample>& scriptExamples();

// The examples of one language, in table order.
std::vector<const ScriptExample*> scriptExamplesOf(const std::string& language);

// Appends an example to a script text, first adding a newline when the text
// is not empty and does not end with one.
void appendScriptExample(std::string& script, const ScriptExample& example);

// The reference of "css" or "js"; any other key gives the Python reference.
const char* scriptHelpText(const char* language);
