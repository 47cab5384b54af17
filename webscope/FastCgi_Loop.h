#pragma once
// The FastCGI mode: the program, started by a FastCGI web server, answers
// request after request in one process, each exactly as the CGI gateway
// answers it in a process of its own.

#include "CGI_Gateway.h"

namespace webscope {

// Whether the web server started this process for FastCGI (a listening
// socket as standard input); false for a CGI request or a command line.
bool StartedForFastCgi();

// Answers requests until the web server closes the socket or asks the
// process to end (SIGTERM, SIGINT); returns the process's exit status.
// Each request gets a module of its own from CreateModule.
int RunFastCgiLoop(const TWebModuleFactory& CreateModule);

} // namespace webscope
