// The user-notification store: scheduled program starts. On this platform it is always empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using NotificationHandle = uint32_t;

// All notifications in the store.
std::vector<NotificationHandle> ListNotifications();

// The application path of a notification's trigger; false when unknown.
bool GetNotificationAppPath(NotificationHandle handle, std::string& path);

// Removes a notification; false when there is none with that handle.
bool ClearNotification(NotificationHandle handle);

}  // namespace platform
