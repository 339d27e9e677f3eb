#include "HelpWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "DialogMemory.h"

namespace pyon {

namespace {

// A help text is a few pages; anything far larger is not one.
constexpr qint64 kMaxHelpBytes = 4 * 1024 * 1024;

QPointer<HelpWindow> openWindow;

// Opening without blocking keeps a FIFO named like the help file from stalling the
// program before it can tell that it is no file.
std::optional<QByteArray> readHelpFile(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    QFile in;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxHelpBytes ||
        !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = in.read(kMaxHelpBytes + 1);
    if (in.error() != QFileDevice::NoError || bytes.size() > kMaxHelpBytes) return std::nullopt;
    return bytes;
}

}  // namespace

HelpWindow::HelpWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    // Once the closed window is gone, with all its children.
    connect(this, &QObject::destroyed, [] { QTimer::singleShot(0, &giveBackDialogMemory); });
    browser_ = new QTextBrowser(this);
    // Links move within the help; nothing outside is opened from it.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(600, 560);
}

bool HelpWindow::showFile(const QString& file, const QString& caption, const QRect& within) {
    const std::optional<QByteArray> bytes = readHelpFile(file);
    if (!bytes) return false;
    const bool opening = !openWindow;
    if (opening) openWindow = new HelpWindow;
    HelpWindow* w = openWindow;
    // A window already open stays where the user has it.
    if (opening && !within.isEmpty()) w->move(within.center() - w->rect().center());
    w->setWindowTitle(caption);
    w->browser_->setSearchPaths({QFileInfo(file).absolutePath()});
    // HTML is shown as such; a help file of plain text keeps its lines.
    const QString text = QString::fromUtf8(*bytes);
    if (Qt::mightBeRichText(text))
        w->browser_->setHtml(text);
    else
        w->browser_->setPlainText(text);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

HelpWindow* HelpWindow::current() { return openWindow; }

}  // namespace pyon
