# Drives CMake into build/. `make run` builds the program alone and starts it on the sample
# yearbook in data/; `make test` builds everything and runs every test; `make asan` does the
# same in build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer; `make install` and
# `make uninstall` put the program in and take it out again; `make package` builds the Debian
# package build/annuario_VERSION_ARCH.deb.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test asan install uninstall package clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	$(MAKE) test BUILD=build-asan \
	  CMAKE_FLAGS="-DANNUARIO_SANITIZE=ON -DANNUARIO_BENCHMARKS=OFF $(CMAKE_FLAGS)"

# Builds what is installed (the program and its manual pages) and installs it, the program
# stripped, with the sample yearbook; DESTDIR stages the tree under another root. Build first
# as yourself (`make`), then `sudo make install`: nothing is then built as root in your tree.
PREFIX ?= /usr/local
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target annuario annuario_manuals
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Takes back what `make install` put with the same PREFIX and DESTDIR: the list of files is
# that of an install of this build into a scratch folder; then the sample's folders, once empty.
uninstall: $(BUILD)/CMakeCache.txt
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	  DESTDIR=$$scratch cmake --install $(BUILD) --prefix $(PREFIX) >/dev/null && \
	  (cd "$$scratch" && find . ! -type d) | sed 's|^\./|/|' | while read -r file; do \
	    if [ -e "$(DESTDIR)$$file" ] || [ -L "$(DESTDIR)$$file" ]; then \
	      echo "-- Removing: $(DESTDIR)$$file"; rm -f "$(DESTDIR)$$file" || exit 1; \
	    fi; \
	  done && \
	  for dir in esempio ""; do \
	    rmdir "$(DESTDIR)$(PREFIX)/share/annuario/$$dir" 2>/dev/null || true; \
	  done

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

clean:
	rm -rf $(BUILD)
