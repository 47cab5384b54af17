#pragma once
// A clean process state for each library test: the program lives in a fresh
// temporary folder, has no arguments unless a test gives some, and the
// dialogs are scripted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

#include "ktDialogs.h"
#include "ktProcess.h"
#include "ktScriptedDialogs.h"
#include "small_tmpfs.h"
#include "test_database.h"

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest()
    {
        ktSetProgramPath(folder.file("prog"));
        Arguments({});
        ktClearTerminateRequest();
    }
    ~LibraryTest() override
    {
        ktResetCommandLine();
        ktSetProgramPath("");
        ktClearTerminateRequest();
    }

    // The program's arguments (after its path).
    void Arguments(std::vector<std::string> args)
    {
        args.insert(args.begin(), folder.file("prog"));
        ktSetCommandLine(std::move(args));
    }

    std::string Dir() const { return folder.path() + "/"; }

    testsupport::TempFolder folder;
    TktScriptedDialogs dialogs;
    TktDialogsScope dialogsScope{dialogs};
};

