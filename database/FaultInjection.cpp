/*
 * Keeps one armed fault and throws it from within the layer's own checks. Arm fills the shared
 * record, or else the first check fills it from the environment; CheckArmed, reached through the
 * installed checker, counts the matching calls and throws at the chosen one. One mutex covers the
 * record and the flag that the environment has been dealt with.
 */
#include "FaultInjection.h"

#include "DBErrors.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace fbfault {

namespace {

struct TArmed {
    std::string Operation;
    int Nth = 0;
    TWhen When = TWhen::Before;
    std::string Message;
    int Calls = 0;
    bool Fired = false;
};

std::mutex Lock;
TArmed Armed;
bool EnvironmentRead = false;

// "operation:n:when:message"; anything else arms nothing.
void ArmFromEnvironment()
{
    // Set before the parsing, so that an absent or malformed variable is not looked up again at
    // the next check.
    EnvironmentRead = true;
    const char* value = std::getenv("SUITE_FAULT");
    if (!value)
        return;
    std::string_view text(value);
    size_t a = text.find(':');
    // A miss carries npos on to the next search, so the one test of c covers all three colons.
    // Colons after the third stay in the message.
    size_t b = a == text.npos ? a : text.find(':', a + 1);
    size_t c = b == text.npos ? b : text.find(':', b + 1);
    if (c == text.npos)
        return;
    int nth = std::atoi(std::string(text.substr(a + 1, b - a - 1)).c_str());
    std::string_view when = text.substr(b + 1, c - b - 1);
    Armed = TArmed{std::string(text.substr(0, a)), nth, when == "after" ? TWhen::After : TWhen::Before,
                   std::string(text.substr(c + 1))};
}

void CheckArmed(const char* operation, TWhen when)
{
    std::string message;
    {
        std::lock_guard guard(Lock);
        if (!EnvironmentRead)
            ArmFromEnvironment();
        if (Armed.Fired || Armed.Nth <= 0 || Armed.Operation != operation)
            return;
        // Only the Before check counts, so a call checked at both moments counts once. With n = 3
        // and After, the third Before brings Calls to 3 without firing, and the After that follows
        // fires.
        if (when == TWhen::Before)
            ++Armed.Calls;
        if (Armed.Calls != Armed.Nth || Armed.When != when)
            return;
        Armed.Fired = true;
        message = Armed.Message;
    }
    throw EIBInterBaseError({message}, 0);
}

// Linked into a test build, the seam takes over the layer's checks at start-up.
[[maybe_unused]] const bool Installed = (InstallChecker(&CheckArmed), true);

} // namespace

void Arm(const std::string& operation, int nth, const std::string& message, TWhen when)
{
    std::lock_guard guard(Lock);
    InstallChecker(&CheckArmed);
    // Keeps the next check from replacing this fault with the environment's.
    EnvironmentRead = true;
    Armed = TArmed{operation, nth, when, message};
}

void Disarm()
{
    std::lock_guard guard(Lock);
    EnvironmentRead = true;
    Armed = TArmed{};
}

} // namespace fbfault
