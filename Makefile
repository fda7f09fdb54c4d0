# Drives CMake into build/. `make run` builds the program alone and starts it on the sample
# yearbook in data/; `make test` builds everything and runs every test; `make asan` does the
# same in build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer; `make install` and
# `make uninstall` put the program in and take it out again; `make package` builds the Debian
# package build/annuario_VERSION_ARCH.deb.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test asan install uninstall package clean windows test-windows

# The makes that CMake's build runs say nothing of the folders they enter and leave.
MAKEFLAGS += --no-print-directory

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target annuario
	$(BUILD)/annuario --dati data

# ctest shows the output of a failed test only; the skipped ones are named after it, with their
# reasons, from the run's report (TEST_REPORT).
TEST_REPORT = --output-junit Testing/report.xml --test-output-size-passed 10000000
test: build
	@status=0; ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(TEST_REPORT) || \
	  status=$$?; python3 -B tools/skipped_tests.py $(BUILD)/Testing/report.xml; exit $$status

asan:
	$(MAKE) test BUILD=build-asan \
	  CMAKE_FLAGS="-DANNUARIO_SANITIZE=ON -DANNUARIO_BENCHMARKS=OFF $(CMAKE_FLAGS)"

# Builds what is installed (the program and its manual pages, nothing else) and installs it,
# the program stripped, with the sample yearbook; DESTDIR stages the tree under another root.
# Build first as yourself (`make`), then `sudo make install`: nothing is then built as root in
# your tree.
PREFIX ?= /usr/local
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target annuario annuario_manuals
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Takes back what the last install from $(BUILD) put, given the same DESTDIR: each file of
# CMake's list of what it installed ($(BUILD)/install_manifest.txt), then each folder that the
# install had to make ($(BUILD)/install_folders.txt) that is now empty; folders that were there
# before stay, and so does anything of someone else's.
uninstall:
	@manifest=$(BUILD)/install_manifest.txt; made=$(BUILD)/install_folders.txt; \
	if [ ! -f "$$manifest" ]; then \
	  echo "make uninstall: no $$manifest: nothing installed from $(BUILD) to take back" >&2; \
	  exit 1; \
	fi; \
	while IFS= read -r file || [ -n "$$file" ]; do \
	  if [ -e "$(DESTDIR)$$file" ] || [ -L "$(DESTDIR)$$file" ]; then \
	    echo "-- Removing: $(DESTDIR)$$file"; rm -f "$(DESTDIR)$$file" || exit 1; \
	  fi; \
	done <"$$manifest"; \
	if [ -f "$$made" ]; then \
	  sort -r "$$made" | while IFS= read -r dir; do \
	    [ -z "$$dir" ] || rmdir "$(DESTDIR)$$dir" 2>/dev/null || true; \
	  done; \
	fi; \
	rm -f "$$manifest" "$$made"

# The Debian package, $(BUILD)/annuario_VERSION_ARCH.deb, from a build of its own in
# $(BUILD)/package: the program linked with the system's shared libraries and built with
# Debian's compiler and linker flags (dpkg-buildflags), as a Debian package wants.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package:
	CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(BUILD)/package -DCMAKE_BUILD_TYPE=None -DANNUARIO_SHARED_LIBRARIES=ON \
	  -DBUILD_TESTING=OFF -DANNUARIO_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DANNUARIO_PACKAGE_FOLDER=$(abspath $(BUILD)) >/dev/null
	cmake --build $(BUILD)/package -j $(JOBS) --target annuario_deb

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
