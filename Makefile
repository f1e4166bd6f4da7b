# Every target installs what is missing first (scripts/setup is quick when nothing is).
.PHONY: all setup build build-assert build-native run test test-windows test-native bench clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake --preset mingw >/dev/null
	@cmake --build --preset mingw
	@cp build/mingw/TestVCL.exe build/TestVCL.exe 2>/dev/null || true

# The same program and tests with assert() on (optimised as the release tree is).
build-assert: setup
	@cmake --preset mingw-assert >/dev/null
	@cmake --build --preset mingw-assert

build-native: setup
	@cmake --preset native-asan >/dev/null
	@cmake --build --preset native-asan

run: build
	@scripts/run

# The Windows program's tests under Wine, its unit tests again with assert() on (one
# after the other: they share the Wine desktop), then the portable text model natively
# under the sanitizers (with a short fuzzing run).
test: build build-assert build-native
	@ctest --preset mingw
	@ctest --preset mingw-assert
	@ctest --preset native-asan

bench: setup
	@cmake --preset mingw >/dev/null
	@cmake --build --preset mingw
	@cmake --preset native-release >/dev/null
	@cmake --build --preset native-release
	@scripts/bench

clean:
	rm -rf build/mingw build/mingw-assert build/native-asan build/native-release
