import QtQuick
import Quillon

// The signed-in user's avatar, round: follows the user store's record, so a sign-out
// brings the built-in picture back at once.
MyUserIcon {
    property QtObject userStore
    source: userStore ? userStore.iconUrl : ""
    circle: true
    padding: MyScale.u(4)
}
