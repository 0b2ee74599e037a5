#pragma once
// Installs an assertion handler that records the failed conditions and lets the code go
// on, and puts the previous handler back afterwards.
#include <string>
#include <vector>

#include "quorsupport/assert.hpp"

class RecordedAsserts {
public:
    RecordedAsserts() : m_previous(GetAssertHandler())
    {
        Seen().clear();
        Messages().clear();
        SetAssertHandler(&Record);
    }
    ~RecordedAsserts() { SetAssertHandler(m_previous); }
    RecordedAsserts(const RecordedAsserts&) = delete;
    RecordedAsserts& operator=(const RecordedAsserts&) = delete;

    // The conditions seen since the last call, then forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> seen;
        seen.swap(Seen());
        return seen;
    }

    // The messages of the failed conditions seen since the last call, then forgets them.
    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> seen;
        seen.swap(Messages());
        return seen;
    }

private:
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const char* expression, const char*, int, const std::string& message)
    {
        Seen().push_back(expression);
        Messages().push_back(message);
    }

    AssertHandler m_previous;
};
