// QtBrowser: only http and https reach the desktop's opener; a file or command address never does.
#include "ui/adapters/QtBrowser.h"

#include <QDesktopServices>
#include <QUrl>

bool QtBrowser::open(const std::string& address) {
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return false;
    return QDesktopServices::openUrl(url);
}
