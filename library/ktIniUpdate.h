#pragma once
// Changing an INI file that other programs change too: under the file's lock,
// the model takes in the file as it is now, the change is made, and the
// change's section is written back (ktWM_AddSection), so that what others
// wrote meanwhile stays.

#include <functional>

class TktINI_File;

// `change` writes its keys with WriteString, all in one section. Errors of
// locking or reading propagate; a write error goes as Save reports it.
void ktUpdateIniFile(TktINI_File& ini, const std::function<void()>& change);
