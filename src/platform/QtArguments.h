#pragma once

#include <string>
#include <vector>

// A copy of the command line for Qt's application object. Qt takes its own options out of the
// list it is given, while the rest of the program reads the command line whole, so Qt never
// sees the original. Must outlive the application object.
class QtArguments {
public:
    QtArguments(int argc, char** argv) : m_copies(argv, argv + argc), m_count(argc)
    {
        for (auto& copy : m_copies)
            m_pointers.push_back(copy.data());
        m_pointers.push_back(nullptr);
    }

    int& count() { return m_count; }
    char** values() { return m_pointers.data(); }

private:
    std::vector<std::string> m_copies;
    std::vector<char*> m_pointers;
    int m_count;
};
