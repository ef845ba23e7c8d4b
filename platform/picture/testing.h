// Test hooks of the picture loader. Only tests include this.
#pragma once

namespace picture_testing {

// Pictures and streams alive now: each goes when its last reference is released.
int LivePictures();
int LiveStreams();

}  // namespace picture_testing
