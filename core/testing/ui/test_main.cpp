// The main of the test programs that draw: GoogleTest on Qt's offscreen platform, so that they
// run without a display. Widget tests get a QApplication (built with VORTA_TEST_WIDGETS), hence
// its place under ui/; the report engine's tests a QGuiApplication only, for fonts and PDF output.
#ifdef VORTA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
