// The client side of the single-instance commands: hands one execute command to the running
// instance that serves a service and topic (the server side is CDdeServer).
//
// Contract: one complete transaction per call, nothing kept between calls. True only when the
// server acknowledged the command; false when there is no server, the service folder or the
// server is not this user's, or no acknowledgement came within one second in all (connect, send
// and answer). The server acknowledges before it carries the command out, so true says nothing
// about the outcome. Never shows anything.
#pragma once

#include <string>

// One client transaction (service and topic names ignore case).
bool DdeExecuteOnce(const std::string& service, const std::string& command,
                    const std::string& topic);
// What start-up calls: DdeExecuteOnce, once.
bool SendDdeExecute(const std::string& service, const std::string& command,
                    const std::string& topic);
