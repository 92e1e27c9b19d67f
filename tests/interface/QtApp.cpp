// One QApplication for every test of the interface, made before the first test runs (and not
// when CTest only lists the tests), always on Qt's offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "dorvale-interface-tests";
        static char* argv[] = {name, nullptr};
        // Never a real display, whatever the environment the tests are started from.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance())
            m_app = new QApplication(argc, argv);
    }

    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

}
