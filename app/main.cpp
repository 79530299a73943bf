// The program block: creates the application and runs the message loop.

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Компарирование TZ651КС"));
    QApplication::setApplicationDisplayName(QStringLiteral("Компарирование TZ651КС"));
    // The windows are created here as they land; with none yet, the shell
    // only proves that the application starts and exits cleanly.
    if (qEnvironmentVariableIsSet("COMPARISON_EXIT_AT_ONCE")) return 0;
    return QApplication::topLevelWidgets().isEmpty() ? 0 : app.exec();
}
