// Looks at an installed Nahtstein from inside Windows, for tests/packaging/windows_install_test.sh:
//
//   install_probe link LNK          the shortcut's target, arguments and working folder
//   install_probe version EXE       the program's version resource, icon and manifest
//   install_probe window EXE [ARG]  starts the program, waits for its main window, closes it
//
// Prints one "Key=Value" line per fact (UTF-8); exit status 0 when it could look, 1 otherwise.
#include <windows.h>
// after windows.h, which they need
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The first conversion only measures and the second fills the string. Passing the length leaves
// out the terminator, so n is the exact text size. Empty text returns early because the Windows
// call rejects a length of 0.
std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void Print(const char* key, const std::wstring& value) { std::printf("%s=%s\n", key, Utf8(value).c_str()); }

int Link(const wchar_t* file) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return 1;
  IPersistFile* persist = nullptr;
  int status = 1;
  // The same shell object offers both interfaces: IPersistFile loads the file, and the link
  // interface then answers from what was loaded.
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    if (SUCCEEDED(persist->Load(file, STGM_READ))) {
      wchar_t text[MAX_PATH * 2] = {};
      link->GetPath(text, MAX_PATH * 2, nullptr, 0);
      Print("Ziel", text);
      // Emptied before the next query, so a getter that writes nothing prints an empty value and
      // not the previous one.
      text[0] = 0;
      link->GetArguments(text, MAX_PATH * 2);
      Print("Argumente", text);
      text[0] = 0;
      link->GetWorkingDirectory(text, MAX_PATH * 2);
      Print("Arbeitsordner", text);
      status = 0;
    }
    persist->Release();
  }
  // Interfaces have to be released before COM is shut down for this thread.
  link->Release();
  CoUninitialize();
  return status;
}

// The last parameter carries the address of the caller's counter. Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CountIconGroups(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int Version(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) return 1;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(file, 0, size, data.data())) return 1;
  // The queries below return pointers into `data`, so it has to outlive them.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    // Each 32-bit field packs two numbers: 0x00010002 prints as 1.2.
    std::printf("Dateiversion-Zahlen=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)});
  }
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  // The first language and code page pair chooses the string table read below. Without a complete
  // pair there is no path to build.
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof *translation)
    return 1;
  for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"OriginalFilename",
                             L"ProductName", L"ProductVersion"}) {
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, key);
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), path, reinterpret_cast<void**>(&value), &length) && value)
      Print(Utf8(key).c_str(), value);
  }

  // Mapped as data only, so none of the program's code runs.
  HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return 1;
  int icons = 0;
  EnumResourceNamesW(module, RT_GROUP_ICON, CountIconGroups, reinterpret_cast<LONG_PTR>(&icons));
  std::printf("Symbole=%d\n", icons);
  std::string manifest;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    // Copied out because the resource memory goes away with FreeLibrary.
    if (HGLOBAL loaded = LoadResource(module, found))
      manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  }
  FreeLibrary(module);
  // The search text is 31 characters long, which is the offset used below to reach the value. For
  // level="asInvoker" it cuts out asInvoker; without a match the value is printed empty.
  const size_t level = manifest.find("requestedExecutionLevel level=\"");
  std::printf("Ausfuehrungsebene=%s\n",
              level == std::string::npos
                  ? ""
                  : manifest.substr(level + 31, manifest.find('"', level + 31) - level - 31).c_str());
  return 0;
}

struct Search {
  DWORD process;
  HWND window;
};

// Accepts the first visible window of the process that has no owner, which leaves out owned
// dialogs. Returning FALSE ends the enumeration.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM searchPointer) {
  auto* search = reinterpret_cast<Search*>(searchPointer);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) {
    search->window = window;
    return FALSE;
  }
  return TRUE;
}

int Window(int argc, wchar_t** argv) {
  // Kept in a modifiable string because CreateProcessW may write to its command line. Each part is
  // quoted, so paths with spaces stay whole.
  std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 1;
  Search search{process.dwProcessId, nullptr};
  // Up to 300 rounds of 100 ms, about 30 seconds. The wait on the process also serves as the pause
  // and ends the search early if the program exits.
  for (int waited = 0; waited < 300 && !search.window; ++waited) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
  }
  int status = 1;
  if (search.window) {
    wchar_t title[256] = {};
    GetWindowTextW(search.window, title, 256);
    Print("Fenster", title);
    // Posted and not sent, so a program that does not respond cannot block the probe here.
    PostMessageW(search.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      // The program's exit code is only printed. The probe succeeds once the window was found and
      // the program ended in time.
      std::printf("Ende=%u\n", static_cast<unsigned>(code));
      status = 0;
    }
  }
  // Ends a program that showed no window or did not close, so it does not keep running after the
  // probe.
  if (status != 0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

}  // namespace

// The wide entry point keeps paths with characters outside the ANSI code page intact. Wrong usage
// returns 2, apart from the 1 of a failed look.
int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wstring(argv[1]) == L"link") return Link(argv[2]);
  if (argc >= 3 && std::wstring(argv[1]) == L"version") return Version(argv[2]);
  if (argc >= 3 && std::wstring(argv[1]) == L"window") return Window(argc, argv);
  std::fputs("install_probe link LNK | version EXE | window EXE [ARG...]\n", stderr);
  return 2;
}
