import QtQuick

// The signed-in user's avatar: follows the user store's record, so a sign-out
// brings the built-in picture back at once.
MyUserIcon {
    property QtObject userStore
    source: userStore ? userStore.iconUrl : ""
}
