/*
 * Builds the paths and arguments that the engine is given, all based on the folder of the running
 * program. makeEngineProject fills an EngineProject with owned UTF-8 strings, and
 * EngineProjectView turns it into the C struct TarnwellProject, whose pointers borrow from that
 * project. The view must therefore not outlive the project it was built from.
 */
#include "engine_project.h"

#include "utf8.h"

#include <windows.h>

namespace {
// The folder of the running program, with a trailing backslash.
std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the buffer size when the path is cut short, so the buffer doubles
    // until the length fits: a 300-character path returns 260 first, then 300 once the buffer
    // holds 520.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // "C:\App\tarnwell.exe" gives "C:\App\"; with no separator the folder is empty, and callers
    // then get a path relative to the working directory.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring projectFolderPath(const wchar_t *projectFolder)
{
    return programFolder() + projectFolder + L"\\";
}
} // namespace

std::wstring engineLibraryPath(const wchar_t *projectFolder)
{
    return projectFolderPath(projectFolder) + appLibraryFileName;
}

EngineProject makeEngineProject(const wchar_t *projectFolder)
{
    const std::wstring folder = projectFolderPath(projectFolder);
    EngineProject project;
    project.assetsPath = wideToUtf8((folder + L"assets").c_str());
    project.icuDataPath = wideToUtf8((folder + L"icudtl.dat").c_str());
    project.appLibraryPath = wideToUtf8(engineLibraryPath(projectFolder).c_str());
    return project;
}

EngineProjectView::EngineProjectView(const EngineProject &project)
{
    // These pointers point into the project's strings, which must stay alive and unchanged while
    // m_project is in use.
    for (const std::string &argument : project.arguments)
        m_arguments.push_back(argument.c_str());
    m_project.assets_path = project.assetsPath.c_str();
    m_project.icu_data_path = project.icuDataPath.c_str();
    m_project.app_library_path = project.appLibraryPath.c_str();
    m_project.arguments = m_arguments.data();
    m_project.argument_count = static_cast<int>(m_arguments.size());
}
