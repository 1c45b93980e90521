#pragma once

#include <functional>

// Where a test can stop the Windows file layer in the middle of a save: to kill it inside an
// in-place write and see what the next read makes of the file, or to write the file as another
// program would just before the replace. The product never sets them; only
// tests/windows_files_test.cpp does.
namespace zorvia::os::detail {

// Called after each piece an in-place save has written into the file, when set.
std::function<void()>& AfterInPlacePiece();

// Called after the last check that the file is the one read, just before it is replaced.
std::function<void()>& BeforeReplace();

}  // namespace zorvia::os::detail
