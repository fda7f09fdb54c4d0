# Drives CMake into build/. `make run` builds the program alone and starts it on the sample
# yearbook in data/; `make test` builds everything and runs every test; `make asan` does the
# same in build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test asan install clean windows test-windows

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target annuario
	$(BUILD)/annuario --dati data

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	$(MAKE) test BUILD=build-asan \
	  CMAKE_FLAGS="-DANNUARIO_SANITIZE=ON -DANNUARIO_BENCHMARKS=OFF $(CMAKE_FLAGS)"

# Builds what is installed (the program and its manual pages) and installs it, the program
# stripped, with the sample yearbook; DESTDIR stages the tree under another root.
PREFIX ?= /usr/local
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target annuario annuario_manuals
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The program for Windows, cross-built with MinGW-w64 into build-windows/: annuario.exe and the
# zip of the folder to hand out. test-windows runs the unit tests and the end-to-end cases of
# that build under Wine (tools/windows-tests.sh), the latter beside the Linux program of $(BUILD).
WINDOWS_BUILD ?= build-windows

$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

windows: $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target annuario annuario_package

test-windows: $(WINDOWS_BUILD)/CMakeCache.txt $(BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake --build $(BUILD) -j $(JOBS) --target annuario
	tools/windows-tests.sh $(WINDOWS_BUILD) $(JOBS) $(BUILD)/annuario

clean:
	rm -rf $(BUILD)
