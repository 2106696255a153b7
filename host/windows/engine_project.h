#pragma once

#include "../tarnwell_engine.h"

#include <string>
#include <vector>

// The folder beside the program that holds the engine's assets, its ICU data and the
// application library.
inline constexpr const wchar_t *hostProjectFolder = L"data";
// The application library's file in that folder, as the build names it (the "app" target).
inline constexpr const wchar_t *appLibraryFileName = L"app.dll";

// What the engine is told of the application's files and the program's arguments.
struct EngineProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::vector<std::string> arguments;
};

// The project in the given folder beside the program.
EngineProject makeEngineProject(const wchar_t *projectFolder);
// The application library of the project in that folder (what the host loads).
std::wstring engineLibraryPath(const wchar_t *projectFolder);

// The engine's view of a project; valid while the project and the holder live.
class EngineProjectView {
public:
    explicit EngineProjectView(const EngineProject &project);
    const TarnwellProject *get() const { return &m_project; }

private:
    std::vector<const char *> m_arguments;
    TarnwellProject m_project{};
};
