// Datloader: loads a data file into its database, unattended from the
// command line or from its window.

#include <cstdio>
#include <exception>

#include "Child_Datamodule.h"
#include "Datloader_console.h"
#include "ktProcess.h"

int main(int argc, char** argv)
{
    ktSetCommandLine(argc, argv);
    try {
        TChildDataModule ChildDataModule;
        return datloader::RunWithoutDisplay(ChildDataModule);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "datloader: %s\n", error.what());
        return datloader::ExitLoadFailed;
    }
}
