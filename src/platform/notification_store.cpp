#include "platform/notification_store.h"

namespace platform {

// Nothing on a desktop schedules the game to start, so the store has no entries.
std::vector<NotificationHandle> ListNotifications() {
    return {};
}

bool GetNotificationAppPath(NotificationHandle, std::string&) {
    return false;
}

bool ClearNotification(NotificationHandle) {
    return false;
}

}  // namespace platform
