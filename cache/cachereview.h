#pragma once

class PictureCache;

// The image window's "Picture Cache..." item: what the cache holds, and
// whether to empty it, asked with a button that says so ("Empty Cache",
// beside Cancel). With no cache installed it says that it is off.
void reviewPictureCache(PictureCache *cache);
