#!/usr/bin/python3
"""The page as a blind pupil uses it: with Orca, the screen reader of Linux desktops, in Firefox
and in Chromium, each in a desktop of its own under Xvfb, driven from the keyboard alone.

What Orca says is read from its debug file, where it writes each utterance as a line
"SPEECH OUTPUT: '...'". What it says around a step varies between runs (a phrase may be repeated,
an echo may be spoken or not), so the test waits for key phrases with generous limits, and checks
their order, never whole transcripts. The utterance of each prompt is the exception: it is the
whole of what a pupil hears as the field takes the focus, and it is compared whole, so that
nothing is added to it unseen (a description, a name) and nothing taken away. Every utterance
is to be spoken in Italian: the language Orca asks of the voice for each is the one it takes from
the page's lang, which a screen reader that switches voices speaks in. It fails at
once if Orca or the browser ends.

Usage: orca_test.py PAGE [BROWSER...], BROWSER being firefox or chromium (both by default);
RIDUCI_FIREFOX and RIDUCI_CHROMIUM may name their programs. The transcript of each browser's
cycle is printed. Orca and everything it needs must run under Debian's own Python
(/usr/bin/python3), which has pyatspi. RIDUCI_ORCA_KEEP=1 keeps each desktop's folder, with
Orca's whole debug file, in /tmp.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import texts  # the program's texts, from test/support, which CTest puts on the path

HERE = Path(__file__).resolve().parent
# Limits for a hang alone: every wait ends as soon as Orca says what is waited for. Opening the
# page takes most of a cycle, the browser's start under a screen reader. On a busy machine,
# Firefox under Orca was seen to take the keys typed only after more than half a minute: each
# key waits for Orca's answer before the browser has it.
OPENING = 180
SAYING = 120
# The page's and the program's words, as Orca is given them.
PROMPT = "Assegna una frazione"
RESULT = "2/3"
PAUSE = "Premere un tasto per continuare"
ERROR = "Errore:"
ERROR_RUN = "Esecuzione con un errore"
# The page's own words on what to type, above the runs: the start of their first line.
INSTRUCTIONS = "Scrivi numeratore e denominatore"
# What Orca says of a text field with the focus; with the prompt, it is a new prompt's.
FIELD = "campo inserimento"
# The whole of what Orca says as a prompt's field takes the focus: the program's prompt, which
# names the field, and the field's role, and nothing else. Orca says a field's description in
# an utterance of its own just after, so the whole is all that it says until it falls quiet, but
# for what Orca says of itself. Spaces are not heard, and the browsers give them differently:
# they are compared folded.
PROMPT_UTTERANCE = f"{' '.join(texts.PROMPT.split())} {FIELD}."
ORCA_OF_ITSELF = {"Modalità focus", "Modalità navigazione", "Caricamento. Attendere."}


class Failure(Exception):
    pass


class Desktop:
    """An X display with a window manager, a session bus with the accessibility bus on it, and a
    speech server with espeak-ng alone and no sound card, in a home of its own."""

    def __init__(self, root):
        self.root = root
        self.children = []
        home = root / "home"
        runtime = root / "run"
        for folder in (home, runtime, home / ".config", home / ".local/share", home / ".cache"):
            folder.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        # Speech goes nowhere: a sound card that is not there would hold the first utterance.
        (home / ".asoundrc").write_text("pcm.!default { type null }\n")
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_RUNTIME_DIR": str(runtime),
            "LANG": "it_IT.UTF-8",
            "LANGUAGE": "it",
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
            "NO_AT_BRIDGE": "0",
            "GTK_MODULES": "gail:atk-bridge",
        }

    def start(self, command, **kwargs):
        child = subprocess.Popen(
            command, env=kwargs.pop("env", self.env), stdin=subprocess.DEVNULL, **kwargs
        )
        self.children.append(child)
        return child

    def open(self):
        read, write = os.pipe()
        self.start(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write)
        with os.fdopen(read) as displayfd:
            self.env["DISPLAY"] = f":{displayfd.readline().strip()}"
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        for property_name in ("IsEnabled", "ScreenReaderEnabled"):
            subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                 f"string:{property_name}", "variant:boolean:true"],
                env=self.env, check=True, stdout=subprocess.DEVNULL,
            )
        # Without a window manager, nothing keeps the browser's window focused, and Orca's focus
        # mode drops: typing becomes navigation.
        self.start(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Another Orca of this user, elsewhere on the machine, as where another checkout's test
        # runs at the same time: this desktop's Orca starts beside it.
        elsewhere = self.root / "orca"
        shutil.copy("/bin/sleep", elsewhere)
        self.start([str(elsewhere), "infinity"], start_new_session=True)
        self.start_speech()

    def start_speech(self):
        configuration = self.root / "speech-dispatcher"
        shutil.copytree("/etc/speech-dispatcher", configuration)
        settings = configuration / "speechd.conf"
        settings.write_text(
            settings.read_text()
            + '\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
            + "DefaultModule espeak-ng\nDefaultLanguage \"it\"\nAudioOutputMethod \"alsa\"\n"
        )
        with open(self.root / "speech-dispatcher.log", "w") as log:
            self.speech = self.start(
                ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir",
                 str(configuration)],
                stdout=log, stderr=subprocess.STDOUT,
            )
        socket = Path(self.env["XDG_RUNTIME_DIR"]) / "speech-dispatcher" / "speechd.sock"
        deadline = time.monotonic() + 20
        while not socket.exists():
            if time.monotonic() > deadline or self.speech.poll() is not None:
                raise Failure("speech-dispatcher did not start: "
                              + (self.root / "speech-dispatcher.log").read_text())
            time.sleep(0.1)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "150", *keys], env=self.env, check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "150", text], env=self.env, check=True)

    def close(self):
        for child in reversed(self.children):
            stop(child)


def stop(child, grace=10):
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(grace)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


class Orca:
    """Orca, and what it has said so far."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.log = desktop.root / "orca.log"
        self.process = desktop.start(
            ["/usr/bin/python3", str(HERE / "orca_launcher.py"), "--debug-file", str(self.log)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        self.said = []
        # Each utterance whose voice was asked in another language than Italian, with the
        # languages asked.
        self.foreign = []
        self.asked = set()
        self.read_to = 0
        self.watched = []

    def listen(self):
        """Reads what Orca said since the last call into self.said; fails if something ended."""
        for process, what in [(self.process, "Orca"), *self.watched]:
            if process.poll() is not None:
                raise Failure(f"{what} ended with status {process.returncode}")
        if not self.log.exists():
            return
        with open(self.log, "rb") as log:
            log.seek(self.read_to)
            data = log.read()
        # An entry of the log is a line with its time, and the indented lines that carry it on
        # (an utterance of several lines); it is whole once the next entry has begun.
        entries = re.split(rb"\n(?=\S)", data)
        self.read_to += len(data) - len(entries[-1])
        for entry in entries[:-1]:
            text = entry.decode("utf-8", errors="replace")
            # The voice for an utterance is asked for as it is made, with the language of what it
            # reads (None: Orca's own words, in its own voice).
            for language in re.findall(r"voice requested with language='([^']*)'", text):
                if language != "None":
                    self.asked.add(language)
            found = re.search(r"SPEECH OUTPUT: '(.*)'(\{.*\})?\s*$", text, re.DOTALL)
            if found:
                said = re.sub(r"\s*\n\s*", " ", found.group(1)).strip()
                if said:
                    self.said.append(said)
                    if self.asked - {"it"}:
                        self.foreign.append((said, sorted(self.asked)))
                self.asked = set()

    def mark(self):
        self.listen()
        return len(self.said)

    def wait_for(self, *phrases, since, limit=SAYING):
        """Waits until Orca has said PHRASES, in one utterance, after the mark SINCE; returns
        where."""
        deadline = time.monotonic() + limit
        while True:
            self.listen()
            for index in range(since, len(self.said)):
                if all(phrase in self.said[index] for phrase in phrases):
                    return index
            if time.monotonic() > deadline:
                raise Failure(f"Orca did not say {phrases!r} within {limit} s; it said "
                              f"{self.said[since:]!r}")
            time.sleep(0.1)

    def prompt(self, since, limit=SAYING):
        """Waits for a prompt's utterance after the mark SINCE, and for Orca to fall quiet; fails
        unless what it said from that utterance on, but for what it says of itself, is the whole
        of PROMPT_UTTERANCE."""
        at = self.wait_for(PROMPT, FIELD, since=since, limit=limit)
        self.quiet()
        heard = [self.said[at]] + [said for said in self.said[at + 1:] if said not in ORCA_OF_ITSELF]
        if " ".join(" ".join(heard).split()) != PROMPT_UTTERANCE:
            raise Failure(f"at the prompt Orca said {heard!r}, not {PROMPT_UTTERANCE!r}")

    def in_order(self, first, then, since):
        """Waits until Orca has said FIRST and THEN after the mark SINCE, and fails unless it said
        FIRST first."""
        before = self.wait_for(first, since=since)
        after = self.wait_for(then, since=since)
        if (after, self.said[after].find(then)) < (before, self.said[before].find(first)):
            raise Failure(f"Orca said {then!r} before {first!r}: {self.said[since:]!r}")

    def said_once(self, phrase, since):
        """Fails unless Orca said PHRASE once only after the mark SINCE."""
        times = sum(phrase in said for said in self.said[since:])
        if times != 1:
            raise Failure(f"Orca said {phrase!r} {times} times: {self.said[since:]!r}")

    def never_alone(self, phrase, since):
        """Fails if, after the mark SINCE, Orca said PHRASE in an utterance without the pause's
        words: PHRASE may be heard only as part of the step that ends with the pause."""
        alone = [said for said in self.said[since:] if phrase in said and PAUSE not in said]
        if alone:
            raise Failure(f"Orca said {phrase!r} on its own: {alone!r}")

    def all_italian(self):
        """Fails unless every utterance so far was spoken in Italian."""
        self.listen()
        if self.foreign:
            raise Failure(f"Orca asked for a voice in another language than Italian: {self.foreign!r}")

    def quiet(self, seconds=2.0, limit=SAYING):
        """Waits until Orca has said nothing for SECONDS."""
        deadline = time.monotonic() + limit
        count, since = self.mark(), time.monotonic()
        while time.monotonic() - since < seconds:
            time.sleep(0.1)
            if self.mark() != count:
                count, since = len(self.said), time.monotonic()
            if time.monotonic() > deadline:
                raise Failure(f"Orca never fell quiet: {self.said[-5:]!r}")


def browse_mode(desktop, orca):
    """Puts Orca in browse mode, whichever mode it is in."""
    for _ in range(2):
        mark = orca.mark()
        desktop.key("Insert+a")
        said = orca.said[orca.wait_for("Modalità", since=mark)]
        orca.quiet()
        if "navigazione" in said:
            return
    raise Failure("Orca+A did not put Orca in browse mode")


def browser_command(name, page, profile):
    if name == "firefox":
        profile.mkdir()
        # A profile that opens the page alone: no welcome, no first-run tab, no updates.
        (profile / "user.js").write_text(
            "\n".join(
                f'user_pref("{key}", {value});'
                for key, value in {
                    "browser.aboutwelcome.enabled": "false",
                    "browser.startup.homepage_override.mstone": '"ignore"',
                    "startup.homepage_welcome_url": '""',
                    "startup.homepage_welcome_url.additional": '""',
                    "browser.shell.checkDefaultBrowser": "false",
                    "datareporting.policy.dataSubmissionEnabled": "false",
                    "toolkit.telemetry.reportingpolicy.firstRun": "false",
                    "browser.newtabpage.enabled": "false",
                    "app.update.enabled": "false",
                    "browser.tabs.warnOnClose": "false",
                    "accessibility.force_disabled": "0",
                }.items()
            )
            + "\n"
        )
        firefox = os.environ.get("RIDUCI_FIREFOX", "firefox-esr")
        return [firefox, "--no-remote", "--profile", str(profile), "--new-window", page], {
            "GNOME_ACCESSIBILITY": "1",
            "MOZ_CRASHREPORTER_DISABLE": "1",
        }
    return [
        os.environ.get("RIDUCI_CHROMIUM", "chromium"),
        "--no-sandbox", "--no-first-run", "--no-default-browser-check",
        "--disable-gpu", "--disable-quic", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--password-store=basic",
        "--force-renderer-accessibility", "--disable-features=Translate",
        f"--user-data-dir={profile}", "--start-maximized", page,
    ], {}


def cycle(name, page, root, transcript):
    """One cycle of the page as a blind pupil makes it, with its checks; TRANSCRIPT is given
    what Orca said."""
    desktop = Desktop(root)
    orca = None
    try:
        desktop.open()
        orca = Orca(desktop)
        orca.wait_for("", since=0, limit=OPENING)  # Orca's first words: it is up
        orca.quiet()
        command, extra = browser_command(name, page, root / "profile")
        browser = desktop.start(command, env={**desktop.env, **extra},
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        orca.watched.append((browser, name))

        # The page opens on its prompt, in a field that has focus.
        orca.prompt(since=0, limit=OPENING)
        orca.quiet()

        # A fraction, and Enter: the result, then the pause.
        mark = orca.mark()
        desktop.type("12 18")
        desktop.key("Return")
        orca.in_order(RESULT, PAUSE, since=mark)
        orca.quiet()
        # Each once, and the line sent is not read out again as news.
        orca.said_once(RESULT, since=mark)
        orca.said_once(PAUSE, since=mark)
        orca.never_alone("12 18", since=mark)

        # Up and Down read the page again, and start no new run: the next key is still the pause's.
        mark = orca.mark()
        desktop.key("Up")
        orca.quiet()
        desktop.key("Down")
        orca.quiet()
        if any(PROMPT in said and FIELD in said for said in orca.said[mark:]):
            raise Failure(f"Up or Down started a new run: {orca.said[mark:]!r}")

        # A key: the next run's prompt. Enter is a key in either of Orca's modes.
        mark = orca.mark()
        desktop.key("Return")
        orca.prompt(since=mark)
        orca.quiet()

        # A line that is not a fraction: the error, before the pause.
        mark = orca.mark()
        desktop.type("abc")
        desktop.key("Return")
        # The run is named as an error's as the focus enters it, before the error is read.
        orca.in_order(ERROR_RUN, ERROR, since=mark)
        orca.in_order(ERROR, PAUSE, since=mark)
        orca.quiet()
        orca.said_once(ERROR, since=mark)
        orca.said_once(PAUSE, since=mark)
        orca.never_alone("abc", since=mark)

        # In browse mode (Orca+A toggles it), where Orca keeps the letters for itself, Space goes
        # on.
        browse_mode(desktop, orca)
        mark = orca.mark()
        desktop.key("space")
        orca.prompt(since=mark)
        orca.quiet()

        # What to type is said where it is, above the runs, as the page is read from its top in
        # browse mode: once in the whole cycle, and never with a prompt.
        browse_mode(desktop, orca)
        mark = orca.mark()
        desktop.key("ctrl+Home")
        orca.quiet()
        desktop.key("Down")
        orca.wait_for(INSTRUCTIONS, since=mark)
        orca.quiet()
        orca.said_once(INSTRUCTIONS, since=0)

        # In an Italian voice, every word of it.
        orca.all_italian()
    finally:
        if orca:
            transcript.extend(orca.said)
        desktop.close()


def main():
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ or not os.environ.get("RIDUCI_ORCA_SESSION"):
        # A session bus of its own, for the accessibility bus and the speech server.
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv],
                   {**os.environ, "RIDUCI_ORCA_SESSION": "1"})
    page = Path(sys.argv[1]).resolve().as_uri()
    browsers = sys.argv[2:] or ["firefox", "chromium"]
    failed = []
    for name in browsers:
        root = Path(tempfile.mkdtemp(prefix=f"riduci-orca-{name}-"))
        started = time.monotonic()
        said = []
        try:
            cycle(name, page, root, said)
            print(f"# {name}: one cycle in {time.monotonic() - started:.0f} s; Orca said:")
        except Failure as failure:
            failed.append(name)
            print(f"# {name}: FAILED after {time.monotonic() - started:.0f} s: {failure}")
            print("# Orca said:")
        finally:
            if not os.environ.get("RIDUCI_ORCA_KEEP"):
                shutil.rmtree(root, ignore_errors=True)
        for line in said:
            print(f"  {line}")
        sys.stdout.flush()
    if failed:
        sys.exit(f"the page failed with Orca in {', '.join(failed)}")


if __name__ == "__main__":
    main()
