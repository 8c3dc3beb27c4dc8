#include "program.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>

#include "dialogs/font_warmup.hpp"
#include "main_window.hpp"
#include "memory/heap_reserve.hpp"
#include "store/early_opening.hpp"
#include "store/evening_keeper.hpp"

namespace suanpan {

namespace {

constexpr std::size_t kStartupHeap = 3 << 20;

// Round to nearest with every floating-point exception masked; on x87 the
// default environment also carries 64-bit significands.
void setFloatingPointMode() {
    std::fesetenv(FE_DFL_ENV);
    std::fesetround(FE_TONEAREST);
}

void reportFailureOnStandardError() {
    std::fputs(startupFailureText(), stderr);
    std::fflush(stderr);
}

// While the application starts, a fatal message (no display to open, no
// platform plugin) ends the program with the failure text instead of a core
// dump.
void startupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        reportFailureOnStandardError();
        std::_Exit(-1);
    }
}

std::unique_ptr<MainWindow> buildMainWindow() {
    try {
        return std::make_unique<MainWindow>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void installChineseQtTexts() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

const char* startupFailureText() { return "运行时出错!\n\n错误信息：载入启动窗口失败\n"; }

int runMainWindow(const WindowBuilder& build) {
    return runMainWindow(build, EveningKeeper::openAhead(QStandardPaths::writableLocation(
                                    QStandardPaths::AppDataLocation)));
}

int runMainWindow(const WindowBuilder& build, StoreOpening opening) {
    // The file is opened, and the evening it kept made again, on a thread of
    // its own while the window is built; the evening is kept from the first
    // paint on.
    std::unique_ptr<MainWindow> window = build();
    if (!window) {
        reportFailureOnStandardError();
        QMessageBox box(QMessageBox::Critical, QStringLiteral(u"错误"),
                        QString::fromUtf8(startupFailureText()), QMessageBox::Ok);
        box.exec();
        return -1;
    }
    window->onWindowCreated();
    EveningKeeper keeper(window->evening(), window->history(), std::move(opening));
    keeper.startOncePainted(*window);
    window->setKeeper(&keeper);
    window->centreOnScreen();
    window->show();
    window->activateWindow();
    QApplication::exec();
    return 0;
}

int runProgram(int argc, char** argv) {
    // The heap grows by about 3 MB until the window's first paint: its pages
    // are mapped in one go rather than one at a time.
    const HeapReserve startupHeap(kStartupHeap);
    // The font configuration is read meanwhile, for the window's first font.
    const FontWarmup fonts;
    // The data folder is named after the program, whatever the name of the
    // file it was started from; so is the window's class on X11.
    QCoreApplication::setApplicationName(QStringLiteral("suanpan"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Where it can, the kept evening is read meanwhile too.
    std::optional<StoreOpening> opening = openBeforeApplication(folder);
    const QtMessageHandler previous = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    // The desktop entry's name, so that the desktop shows the entry's name
    // and icon for the window (on Wayland the window's app id; on X11 the
    // entry also matches the window's class, "suanpan").
    QGuiApplication::setDesktopFileName(QStringLiteral(SUANPAN_APP_ID));
    setFloatingPointMode();
    installChineseQtTexts();
    return runMainWindow(buildMainWindow,
                         opening ? std::move(*opening) : EveningKeeper::openAhead(folder));
}

}  // namespace suanpan
