#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

// The process's locale set as the windowed app has it: the whole locale taken from the
// environment (Qt's application object does so) with LC_ALL naming `name`, then numbers put back
// to the C way. The environment and the locale are restored at the end.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name)
    {
        if (const char* all = std::getenv("LC_ALL"))
            m_environment = all;
        m_locale = std::setlocale(LC_ALL, nullptr);
        ::setenv("LC_ALL", name, 1);
        m_isSet = std::setlocale(LC_ALL, "") != nullptr;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~ProcessLocale()
    {
        if (m_environment)
            ::setenv("LC_ALL", m_environment->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        std::setlocale(LC_ALL, m_locale.c_str());
    }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    // False when the system has no such locale (scripts/install-deps --test generates those the
    // tests use): a test must then fail, not pass under the C locale.
    bool isSet() const { return m_isSet; }

private:
    std::optional<std::string> m_environment;
    std::string m_locale;
    bool m_isSet = false;
};
