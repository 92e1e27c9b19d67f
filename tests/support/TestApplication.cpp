/*
 * Makes the test program's one Qt application, of the kind the build picks, from a googletest
 * environment's SetUp before the first test; later calls return that same object.
 */
#include "support/TestApplication.h"

#if DORVALE_TEST_GUI_APPLICATION
#include <QApplication>
using Application = QApplication;
#else
using Application = QCoreApplication;
#endif

#include <gtest/gtest.h>

QCoreApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "dorvale-tests";
    static char* argv[] = {name, nullptr};
    // Never deleted, so it lasts until the process ends; argc and argv are static because Qt keeps
    // referring to them for the application's lifetime.
    static QCoreApplication* application = new Application(argc, argv);
    return *application;
}

namespace {

class MadeBeforeTheTests : public ::testing::Environment {
public:
    void SetUp() override { testApplication(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new MadeBeforeTheTests);

}
