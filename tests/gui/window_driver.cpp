/*
 * Refuses wrong arguments or a missing display before an application object exists, then runs
 * drive() inside that object's scope and passes its status on.
 */
#include "window_driver.h"

#include "Application.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"

#include <cstdio>

int RunWindowDriver(int argc, char** argv, const TWindowDriver& driver, const std::function<int()>& drive)
{
    if (!driver.ArgumentsFit) {
        std::fprintf(stderr, "usage: %s %s\n", driver.Name, driver.Usage);
        return 2;
    }
    if (!gui::DisplayAvailable(argc, argv)) {
        gui::ReportNoDisplay(driver.Name);
        return 2;
    }
    ktSetCommandLine({driver.Program, "/ini", driver.AliasFile});
    gui::SetErrorSink(gui::WriteErrorToStandardError);
    int status;
    {
        gui::TApplication app(argc, argv);
        app.SetTitle(QString::fromUtf8(driver.Title));
        status = drive();
    }
    // The block above has already destroyed the application, so this runs after drive() and the
    // application are finished.
    FreeFirebird_Location();
    return status;
}
