#include "store/audio_store.h"

// The store's policy for the player's five callbacks: errors, completion, the start
// of playing, pauses and opened sources.
void AudioStore::installPlayerCallbacks()
{
}
