// The six functions the host calls in the plug-in, found by their plain names.
#pragma once

#include <windows.h>

typedef int(WINAPI* InitializeFunction)(DWORD unused1, DWORD unused2, void* messenger);
typedef int(WINAPI* UninitializeFunction)();
typedef int(WINAPI* PublishInfoFunction)(char* name, void* commandList, void* tagList);
typedef int(WINAPI* ParseCommandFunction)(const char* word, const char* argument, DWORD unused,
                                          char* result);
typedef int(WINAPI* ParseTagFunction)(const char* tagText, DWORD unused, char* result);
typedef int(WINAPI* ReceiveNotifyFunction)(DWORD unused1, DWORD unused2, DWORD unused3,
                                           DWORD unused4);

struct PluginExports {
  HMODULE module;
  InitializeFunction initialize;
  UninitializeFunction uninitialize;
  PublishInfoFunction publishInfo;
  ParseCommandFunction parseCommand;
  ParseTagFunction parseTag;
  ReceiveNotifyFunction receiveNotify;
};

// Loads the DLL at path and looks up the six exports. Prints an error naming the DLL and
// returns false when it does not load or lacks Initialize, Uninitialize or ParseTag. A
// missing ParseCommand, PublishInfo or ReceiveNotify is reported on standard error and
// left null, unless requireAll is set, which makes it an error as well. With wide set the
// path goes to LoadLibraryW (converted from the ANSI code page), which takes paths longer
// than LoadLibraryA's 260 characters.
bool LoadPlugin(const char* path, bool requireAll, bool wide, PluginExports& exports);
