// The source folder of the build and the demo files in it.
#pragma once

#include <filesystem>

namespace nahtstein::test {

inline std::filesystem::path SourceDir() { return NAHTSTEIN_SOURCE_DIR; }
inline std::filesystem::path DemoLayout() { return SourceDir() / "examples" / "demo.anl"; }
inline std::filesystem::path DemoHost() { return SourceDir() / "examples" / "ubek"; }

}  // namespace nahtstein::test
