#include "pipeline/shader_param_parser.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isBuiltinInput(const std::string& name) {
    static const char* const kBuiltins[] = {
        "iChannel0", "iChannel1", "iChannel2",  "iChannel3",          "iResolution", "iTime", "iTimeDelta",
        "iFrame",    "iFrameRate", "iMouse",    "iChannelResolution", "iDate",       "iSampleRate", "iMix"};
    for (const char* b : kBuiltins)
        if (name == b) return true;
    return false;
}

// Kind of a supported type, or -1.
int kindOfType(const std::string& type) {
    if (type == "float") return kShaderParamFloat;
    if (type == "vec2") return kShaderParamVec2;
    if (type == "vec3") return kShaderParamVec3;
    if (type == "vec4") return kShaderParamVec4;
    if (type == "bool") return kShaderParamBool;
    if (type == "int") return kShaderParamInt;
    return -1;
}

int componentCount(int kind) {
    switch (kind) {
        case kShaderParamVec2: return 2;
        case kShaderParamVec3: return 3;
        case kShaderParamVec4: return 4;
        default: return 1;
    }
}

// Annotation tokens: split at blanks and tabs outside double quotes; the quotes
// themselves are dropped.
std::vector<std::string> annotationTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) tokens.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) tokens.push_back(current);
    return tokens;
}

// Process-wide uid state, touched from the main thread only.
uint64_t gUidState = 11400714819323198485ull;

}  // namespace

std::string trimBlanks(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

void parseFloatList(const std::string& text, float* values, int count) {
    std::string s = text;
    for (char& c : s)
        if (c == '(' || c == ')' || c == ',') c = ' ';
    const char* p = s.c_str();
    bool failed = false;
    for (int i = 0; i < count; ++i) {
        if (!failed) {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            if (end == p) {
                failed = true;
            } else {
                values[i] = v;
                p = end;
                continue;
            }
        }
        if (i > 0) values[i] = values[i - 1];
    }
}

std::vector<ShaderParamDecl> parseShaderParams(const std::string& source) {
    std::vector<ShaderParamDecl> decls;
    size_t start = 0;
    while (start <= source.size()) {
        size_t stop = source.find('\n', start);
        if (stop == std::string::npos) stop = source.size();
        const std::string line = trimBlanks(source.substr(start, stop - start));
        start = stop + 1;
        if (line.size() < 7 || line.compare(0, 7, "uniform") != 0) continue;

        std::string declaration = line, annotation;
        if (const size_t slash = line.find("//"); slash != std::string::npos) {
            annotation = line.substr(slash + 2);
            declaration = trimBlanks(line.substr(0, slash));
        }
        std::istringstream words(declaration);
        std::string keyword, type, name;
        if (!(words >> keyword >> type >> name)) continue;
        if (!name.empty() && name.back() == ';') name.pop_back();
        if (name.empty() || name.find('[') != std::string::npos || isBuiltinInput(name)) continue;
        const int kind = kindOfType(type);
        if (kind < 0) continue;

        ShaderParamDecl d;
        d.name = name;
        d.label = name;
        d.kind = kind;
        d.min = 0.0f;
        d.max = kind == kShaderParamInt ? 10.0f : 1.0f;
        if (kind == kShaderParamVec2) d.def = {0.5f, 0.5f, 0.0f, 0.0f};
        if (kind == kShaderParamVec3 || kind == kShaderParamVec4) d.def = {1.0f, 1.0f, 1.0f, 1.0f};

        for (const std::string& token : annotationTokens(annotation)) {
            const size_t eq = token.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = token.substr(0, eq), value = token.substr(eq + 1);
            if (key == "min") d.min = static_cast<float>(std::atof(value.c_str()));
            else if (key == "max") d.max = static_cast<float>(std::atof(value.c_str()));
            else if (key == "default" || key == "def") parseFloatList(value, d.def.data(), componentCount(kind));
            else if (key == "label") d.label = value;
        }
        decls.push_back(std::move(d));
    }
    return decls;
}

void syncShaderParams(ShaderEffect& effect) {
    if (effect.uid == 0) {
        const uint64_t identity = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&effect));
        gUidState = identity ^ (gUidState * 6364136223846793005ull + 1442695040888963407ull);
        effect.uid = gUidState | 1u;
    }
    std::vector<ShaderParamValue> rebuilt;
    for (const ShaderParamDecl& d : parseShaderParams(effect.joinedSource())) {
        ShaderParamValue v;
        v.name = d.name;
        if (const float* old = findShaderParam(effect, d.name)) std::copy(old, old + 4, v.v.begin());
        else v.v = d.def;
        rebuilt.push_back(std::move(v));
    }
    effect.params = std::move(rebuilt);
}

float* findShaderParam(ShaderEffect& effect, const std::string& name) {
    for (ShaderParamValue& p : effect.params)
        if (p.name == name) return p.v.data();
    return nullptr;
}

const float* findShaderParam(const ShaderEffect& effect, const std::string& name) {
    return findShaderParam(const_cast<ShaderEffect&>(effect), name);
}
