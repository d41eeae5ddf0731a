// SHA-256 of a file, to check downloaded archives before anything in them runs.
#pragma once

#include <string>

// Lower-case hex digest; empty when the file cannot be read.
std::string fileSha256(const std::string& path);
