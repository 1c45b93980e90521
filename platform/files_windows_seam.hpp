#pragma once

#include <functional>

// Where a test can stop the Windows file layer in the middle of an in-place save, to kill it
// there and see what the next read makes of the file. The product never sets it; only
// tests/windows_files_test.cpp does.
namespace zorvia::os::detail {

// Called after each piece an in-place save has written into the file, when set.
std::function<void()>& AfterInPlacePiece();

}  // namespace zorvia::os::detail
