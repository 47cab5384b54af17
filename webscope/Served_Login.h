#pragma once
// The server login of a served Webscope: when WEBSCOPE_LOGIN_FILE names a
// login file, every connection logs in with it instead of the environment's
// ISC_USER and ISC_PASSWORD. Read once per process.

class TBasic_DataModule;

namespace webscope {

// Reads the login file now, when one is named; ELoginFileError when it
// cannot be used (its message names the file and the reason).
void ReadServedLogin();
// Gives Session the served login, when there is one: the aliases' own logins give way to it.
void UseServedLogin(TBasic_DataModule& Session);

} // namespace webscope
