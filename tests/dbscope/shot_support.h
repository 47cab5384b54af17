#pragma once
// What the drivers that take pictures of Dbscope's real window share.

#include <functional>

class QTreeWidgetItem;
class QWidget;
class TForm1;

namespace shot {

// Writes "<driver>: why" to standard error; the failure status.
int Failed(const char* why);
// A click on the node as the pointer makes it (moved there first).
void ClickNode(TForm1& form, QTreeWidgetItem* node);
// Lets the window settle and saves a picture of it.
bool SaveWindowPicture(const QWidget& window, const char* path);
// The start every driver makes: the arguments (the alias file first), a
// display, Dbscope's command line on that alias file and the application;
// then shoot() gives the status.
int Run(int argc, char** argv, const char* driver, const char* usage, int argumentCount,
        const std::function<int()>& shoot);

} // namespace shot
