// Nothing of its own: the target that this file belongs to makes the precompiled
// header that the test programs share (see tests/CMakeLists.txt).
