"""The browser driver of the web edition (browser.mjs) from Python: its npm packages installed
into a folder of the caller's, with a cache of their own, and one run of the browser over a set
of tasks. Used by the web tests (tests/e2e/test_web.py), the web benchmark (bench/web.py) and the
screenshots' tool (tools/web_screenshots.py).
"""

import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


class Unavailable(Exception):
    """A part the driver needs is missing (node, npm, chromium) or could not be installed."""


def chromium():
    """The browser to drive: ANNUARIO_CHROMIUM, else chromium on the PATH, else None."""
    return os.environ.get("ANNUARIO_CHROMIUM") or shutil.which("chromium")


def install(work):
    """Copies the driver into `work`/tools and installs its npm packages there; returns the
    folder. Raises Unavailable when it cannot."""
    for program in ("node", "npm"):
        if shutil.which(program) is None:
            raise Unavailable("%s is missing (Debian packages nodejs and npm)" % program)
    if chromium() is None:
        raise Unavailable("chromium is missing (Debian package chromium)")
    tools = os.path.join(work, "tools")
    shutil.copytree(HERE, tools, ignore=shutil.ignore_patterns("__pycache__", "*.py"))
    npm = subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--cache",
                          os.path.join(work, "npm-cache")], cwd=tools,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if npm.returncode != 0:
        raise Unavailable("npm could not install playwright-core and axe-core: "
                          + npm.stdout.decode(errors="replace")[-300:])
    return tools


def run(tools, folder, tasks, timeout=600):
    """Runs the browser over `tasks` (see browser.mjs) on the pages of `folder`; returns the
    results in order."""
    job = os.path.join(tools, "job.json")
    with open(job, "w") as out:
        json.dump({"chromium": chromium(), "folder": folder, "tasks": tasks}, out)
    ran = subprocess.run(["node", os.path.join(tools, "browser.mjs"), job],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if ran.returncode != 0:
        raise AssertionError("the browser run failed: " + ran.stderr.decode()[-2000:])
    return json.loads(ran.stdout)
