#pragma once

#include <atomic>

// How far a picture's reading has come, for a progress bar on another
// thread, and the user's wish to stop it. The reader checks `cancelled`
// between strips of rows and then gives up with PictureReadCancelled.
struct ReadProgress
{
    std::atomic<int> permille{0};
    std::atomic<bool> cancelled{false};
};

// Raised when ReadProgress::cancelled stopped a read.
struct PictureReadCancelled
{
};
