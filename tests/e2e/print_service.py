"""A private CUPS print service for the end-to-end tests, started and ended by the tests.

Data: one short-named temporary folder holds all of the scheduler's state:
  conf/      its ServerRoot: cupsd.conf, cups-files.conf, and what it writes (printers.conf, ppd/)
  spool/     RequestRoot and TempDir, the jobs' spooled documents
  cache/, state/, log/   CacheDir, StateDir and the three logs
  bin/       its ServerBin: a copy of /usr/lib/cups with one more backend, `store`
  socket     the Unix socket it listens on, and nothing else (no network port)
The `store` backend writes each job's document into the folder its device URI names
(store:/some/folder), as job-<id>, renamed into place once complete. A queue is made with
`lpadmin -p QUEUE -E -v store:FOLDER -m raw`, so documents reach the folder byte for byte.
Clients (lp, lpadmin, lpstat and the program's own print command) reach this scheduler alone
through CUPS_SERVER set to the socket.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
from typing import Dict, List, Optional

SYSTEM_SERVER_BIN = "/usr/lib/cups"
SBIN_PATH = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"

STORE_BACKEND = """\
#!/bin/sh
# CUPS backend of the tests: the job's document goes into the folder of its device URI.
if [ $# -eq 0 ]; then
  echo 'direct store "Unknown" "Documents kept in a folder"'
  exit 0
fi
folder=${DEVICE_URI#store:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$folder/.job-$1" || exit 1
mv "$folder/.job-$1" "$folder/job-$1"
"""


def _which(name: str) -> Optional[str]:
    """Returns the path of the program `name`, looking in the sbin folders too."""
    return shutil.which(name, path=SBIN_PATH)


def unavailable() -> Optional[str]:
    """Returns why no private print service can be started here, or None when one can."""
    missing = [name for name in ("cupsd", "lpadmin", "lpstat", "lp") if _which(name) is None]
    if missing:
        return ("the print service is missing (%s not found; Debian packages cups-daemon and "
                "cups-client)" % ", ".join(missing))
    if not os.path.exists(os.path.join(SYSTEM_SERVER_BIN, "daemon", "cups-exec")):
        return "the print service is missing (%s/daemon/cups-exec; Debian package cups-daemon)" \
            % SYSTEM_SERVER_BIN
    return None


class OwnScheduler:
    """Mixed into a test class: one scheduler of the class's own for all of its tests, started
    before the first and stopped after the last. `service` stays None when it cannot run here (or
    a program of `also_needed`, pairs of program and Debian package, is missing), and `reason`
    says why."""

    service: Optional["PrintService"] = None
    reason: Optional[str] = None
    also_needed = ()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.reason = unavailable()
        for program, package in cls.also_needed:
            if cls.reason is None and _which(program) is None:
                cls.reason = "%s is missing (Debian package %s)" % (program, package)
        if cls.reason is None:
            cls.service = PrintService()
            cls.service.start()

    @classmethod
    def tearDownClass(cls):
        if cls.service is not None:
            cls.service.stop()
            cls.service = None
        super().tearDownClass()


class PrintService:
    """One private scheduler, running from `start()` until `stop()`."""

    def __init__(self):
        # The socket's path must stay short (a Unix socket name holds at most 107 bytes).
        self.root = tempfile.mkdtemp(prefix="cups-")
        self.socket = os.path.join(self.root, "socket")
        self.process: Optional[subprocess.Popen] = None
        self.queues: Dict[str, str] = {}

    @property
    def env(self) -> Dict[str, str]:
        """The environment that points a client at this scheduler."""
        return {"CUPS_SERVER": self.socket}

    def path(self, *parts: str) -> str:
        """Returns a path inside the service's folder."""
        return os.path.join(self.root, *parts)

    def start(self, timeout: float = 20.0):
        """Writes the configuration, starts cupsd in the foreground and waits until it answers."""
        for folder in ("conf", "spool", "cache", "state", "log", "ssl"):
            os.makedirs(self.path(folder))
        shutil.copytree(SYSTEM_SERVER_BIN, self.path("bin"), symlinks=True)
        backend = self.path("bin", "backend", "store")
        with open(backend, "w") as f:
            f.write(STORE_BACKEND)
        # Owner-only: the scheduler runs such a backend as its own user (root when it is root),
        # which may write into the tests' folders.
        os.chmod(backend, 0o700)
        as_root = os.geteuid() == 0
        files_conf = [
            "ServerRoot " + self.path("conf"),
            "RequestRoot " + self.path("spool"),
            "TempDir " + self.path("spool"),
            "CacheDir " + self.path("cache"),
            "StateDir " + self.path("state"),
            "ServerBin " + self.path("bin"),
            "ServerKeychain " + self.path("ssl"),
            "DataDir /usr/share/cups",
            "AccessLog " + self.path("log", "access_log"),
            "ErrorLog " + self.path("log", "error_log"),
            "PageLog " + self.path("log", "page_log"),
            "Printcap " + self.path("state", "printcap"),
        ]
        if as_root:
            files_conf += ["User lp", "Group lp", "SystemGroup root"]
        cupsd_conf = [
            "Listen " + self.socket,
            "LogLevel info",
            "Browsing Off",
            "WebInterface No",
            "DefaultAuthType None",
            "<Location />",
            "  Order allow,deny",
            "  Allow all",
            "</Location>",
            "<Policy default>",
            "  <Limit All>",
            "    Order deny,allow",
            "  </Limit>",
            "</Policy>",
        ]
        for name, lines in (("cups-files.conf", files_conf), ("cupsd.conf", cupsd_conf)):
            with open(self.path("conf", name), "w") as f:
                f.write("\n".join(lines) + "\n")
        with open(self.path("log", "cupsd.out"), "wb") as out:
            self.process = subprocess.Popen(
                [_which("cupsd"), "-f", "-c", self.path("conf", "cupsd.conf"),
                 "-s", self.path("conf", "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                start_new_session=True)
        deadline = time.monotonic() + timeout
        while self.client("lpstat", "-r", check=False).returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                log = self.log()
                self.stop()
                raise RuntimeError("the private cupsd did not start:\n" + log)
            time.sleep(0.05)

    def client(self, *args: str, check: bool = True, stdin: bytes = b"") \
            -> subprocess.CompletedProcess:
        """Runs a CUPS client command against this scheduler."""
        env = dict(os.environ, **self.env)
        proc = subprocess.run([_which(args[0])] + list(args[1:]), input=stdin, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if check and proc.returncode != 0:
            raise RuntimeError("%s failed: %s\n%s" % (" ".join(args),
                                                      proc.stderr.decode(errors="replace"),
                                                      self.log()))
        return proc

    def add_queue(self, name: str, default: bool = False) -> str:
        """Makes the raw queue `name` on the store backend; returns the folder of its
        documents. With `default`, it becomes the destination of a plain `lp`."""
        folder = self.path("documents-" + name)
        os.makedirs(folder)
        self.client("lpadmin", "-p", name, "-E", "-v", "store:" + folder, "-m", "raw")
        if default:
            self.client("lpadmin", "-d", name)
        self.queues[name] = folder
        return folder

    def documents(self, queue: str) -> List[bytes]:
        """Returns the complete documents the queue has printed so far, by job number."""
        folder = self.queues[queue]
        names = [n for n in os.listdir(folder) if n.startswith("job-")]
        result = []
        for name in sorted(names, key=lambda n: int(n[4:])):
            with open(os.path.join(folder, name), "rb") as f:
                result.append(f.read())
        return result

    def wait_documents(self, queue: str, count: int, timeout: float = 20.0) -> List[bytes]:
        """Waits until the queue has printed `count` documents; returns them, by job number."""
        deadline = time.monotonic() + timeout
        while len(self.documents(queue)) < count:
            if time.monotonic() > deadline:
                raise AssertionError("%d of %d documents printed on %s; jobs:\n%s\n%s" % (
                    len(self.documents(queue)), count, queue,
                    self.client("lpstat", "-W", "all", "-o", check=False).stdout.decode(),
                    self.log()))
            time.sleep(0.05)
        return self.documents(queue)

    def log(self) -> str:
        """Returns the end of the scheduler's logs, for failure messages."""
        text = ""
        for name in ("cupsd.out", "error_log"):
            path = self.path("log", name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text += "--- %s\n%s" % (name, "".join(f.readlines()[-30:]))
        return text

    def stop(self):
        """Ends the scheduler and removes its folder."""
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
        shutil.rmtree(self.root, ignore_errors=True)
