// The shared object a design program loads: the automation exports live in the
// automation target; this translation unit only anchors the library.
