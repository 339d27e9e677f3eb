// Placeholder until the store lands.
#include "settings/ProfileStore.h"

namespace pyon {
ProfileStore::ProfileStore(QString path) : path_(std::move(path)) {}
QString ProfileStore::defaultPath() { return {}; }
QByteArray ProfileStore::readText(const QByteArray&, const QByteArray& def, int) { return def; }
int16_t ProfileStore::readInt(const QByteArray&, int16_t def) { return def; }
bool ProfileStore::write(const QByteArray&, const QByteArray&) { return false; }
QByteArray ProfileInteger(int32_t) { return {}; }
Settings LoadSettings(ProfileReader&, std::optional<ScreenTwips>, const std::function<void(int16_t)>&) { return {}; }
QByteArray FormatSettings(const Settings&) { return {}; }
}  // namespace pyon
