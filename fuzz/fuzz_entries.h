// One entry point per reader of outside input, taking the bytes of one file.
// libFuzzer runs them (fuzz_main.cpp, built with clang); the test suite runs
// the same entries over the seed corpora and the hostile reproducers. An entry
// returns normally for any input its reader refuses or reads; a document that
// reads is saved and must read again, else the entry aborts, so the fuzzer
// reports it as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct FuzzTarget {
    const char* name;  // also the seed corpus folder and the hostile-inputs folder
    void (*run)(const uint8_t* data, size_t size);
};

const std::vector<FuzzTarget>& fuzzTargets();
// Null for an unknown name.
const FuzzTarget* findFuzzTarget(std::string_view name);
