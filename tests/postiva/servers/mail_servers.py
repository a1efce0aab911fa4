#!/usr/bin/env python3
"""Mail servers on 127.0.0.1 for the mail tests, speaking TLS from the first byte.

  mail_servers.py certs DIR            makes a certificate authority and a server certificate
                                       for localhost and 127.0.0.1 in DIR (ca.pem, server.pem, server.key)
  mail_servers.py imap DIR CONFIG      a scripted IMAP server over the messages of CONFIG
  mail_servers.py dovecot DIR CONFIG   Debian's dovecot serving IMAP over TLS on 127.0.0.1 from a
                                       maildir made of the CONFIG messages, as an unprivileged user
  mail_servers.py smtp DIR CONFIG      an SMTP sink that reads each received message back with
                                       Python's email package into DIR/received-N.json

Servers print their port on the first line of stdout, then serve until killed. Every line a
client sends is appended to DIR/<kind>.log so tests can check the exact exchange.

Servers that never stop talking, for the bounds of the clients: with "flood" (IMAP) the reply
to the command named by "after" is that many bytes of short untagged lines; with "drip"
(IMAP: untagged lines; SMTP: a multi-line reply) one line every "interval" seconds for
"seconds" in all; both end with a tagged OK (SMTP: the reply's last line) if the client is
still there."""
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import pathlib
import re
import ssl
import subprocess
import sys


def make_certs(folder: pathlib.Path) -> None:
    folder.mkdir(parents=True, exist_ok=True)

    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)

    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Mail Test CA",
        "-keyout", str(folder / "ca.key"), "-out", str(folder / "ca.pem"),
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", str(folder / "server.key"), "-out", str(folder / "server.csr"))
    (folder / "server.ext").write_text("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("x509", "-req", "-in", str(folder / "server.csr"), "-CA", str(folder / "ca.pem"),
        "-CAkey", str(folder / "ca.key"), "-CAcreateserial", "-days", "2",
        "-extfile", str(folder / "server.ext"), "-out", str(folder / "server.pem"))


def tls_context(folder: pathlib.Path, config: dict):
    if config.get("plain"):
        return None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(folder / config.get("cert", "server.pem"), folder / "server.key")
    return context


class Log:
    def __init__(self, path: pathlib.Path):
        self.path = path

    def add(self, line: bytes) -> None:
        with self.path.open("ab") as out:
            out.write(line.rstrip(b"\r\n") + b"\n")


# ---- IMAP ------------------------------------------------------------------------------

def imap_string(value) -> bytes:
    if value is None:
        return b"NIL"
    data = value.encode() if isinstance(value, str) else value
    if any(b > 126 or b in (13, 10, 34, 92) for b in data):
        return b"{%d}\r\n" % len(data) + data
    return b'"' + data + b'"'


def envelope(raw: bytes) -> bytes:
    message = email.message_from_bytes(raw, policy=email.policy.compat32)

    def header(name):
        value = message.get(name)
        return None if value is None else str(value)

    def addresses(name):
        value = message.get(name)
        if value is None:
            return b"NIL"
        parts = []
        for display, address in email.utils.getaddresses([str(value)]):
            local, _, domain = address.partition("@")
            parts.append(b"(" + b" ".join([imap_string(display or None), b"NIL", imap_string(local),
                                           imap_string(domain)]) + b")")
        return b"(" + b"".join(parts) + b")"

    fields = [imap_string(header("Date")), imap_string(header("Subject")), addresses("From"), addresses("Sender"),
              addresses("Reply-To"), addresses("To"), b"NIL", b"NIL", b"NIL", imap_string(header("Message-ID"))]
    return b"(" + b" ".join(fields) + b")"


async def talk_without_end(send, chunk: bytes, config: dict, closing: bytes) -> None:
    """Sends `chunk` over and over (flood) or one line at a time (drip), then `closing`."""
    try:
        if "flood" in config:
            for _ in range(config["flood"]["bytes"] // len(chunk)):
                await send(chunk)
        else:
            loop = asyncio.get_running_loop()
            end = loop.time() + config["drip"]["seconds"]
            while loop.time() < end:
                await send(chunk)
                await asyncio.sleep(config["drip"]["interval"])
        await send(closing)
    except (ConnectionError, ssl.SSLError):
        pass


def cut(writer) -> None:
    """Ends the connection under TLS without its close message, as a server that dies does."""
    writer.transport.abort()


async def serve_imap(reader, writer, config, log, state):
    messages = config.get("messages", [])
    overrides = config.get("replies") or {}
    endless = config.get("flood") or config.get("drip")

    async def send(data: bytes):
        writer.write(data)
        await writer.drain()

    if config.get("cut_at") == "handshake":  # with "plain": the client's hello is read, then nothing
        await reader.read(65536)
        return cut(writer)
    if config.get("cut_at") == "greeting":
        return cut(writer)
    await send(config.get("greeting", "* OK fake IMAP ready").encode() + b"\r\n")
    while True:
        line = await reader.readline()
        if not line:
            break
        log.add(line)
        tag, _, rest = line.decode(errors="replace").rstrip("\r\n").partition(" ")
        words = rest.split(" ")
        verb = words[0].upper()
        if words[0].upper() == "UID":
            verb = "UID " + words[1].upper()
        if endless and verb == endless["after"]:
            line = b"* OK\r\n"
            await talk_without_end(send, line * (65536 // len(line)) if "flood" in config else line, config,
                                   f"{tag} OK done\r\n".encode())
            break
        if config.get("cut_at") == verb:
            return cut(writer)
        if verb in overrides:
            reply = overrides[verb]
            await send(reply.replace("TAG", tag).encode("latin-1") + b"\r\n")
            if config.get("close_after_override"):
                break
            continue
        if verb == "LOGIN":
            given = [re.sub(r"\\(.)", r"\1", quoted) for quoted in re.findall(r'"((?:[^"\\]|\\.)*)"', rest)]
            if given == [config["user"], config["password"]]:
                await send(f"{tag} OK LOGIN completed\r\n".encode())
            else:
                await send(f"{tag} NO [AUTHENTICATIONFAILED] Invalid credentials\r\n".encode())
        elif verb == "SELECT":
            await send(b"* FLAGS (\\Seen \\Answered)\r\n* %d EXISTS\r\n* 0 RECENT\r\n" % len(messages))
            await send(f"{tag} OK [READ-WRITE] SELECT completed\r\n".encode())
        elif verb == "FETCH":
            first, _, last = words[1].partition(":")
            for number in range(int(first), int(last) + 1):
                item = messages[number - 1]
                raw = pathlib.Path(item["file"]).read_bytes() if "file" in item else item["raw"].encode()
                await send(b"* %d FETCH (UID %d ENVELOPE " % (number, item["uid"]) + envelope(raw) +
                           b' INTERNALDATE "' + item["date"].encode() + b'")\r\n')
            await send(f"{tag} OK FETCH completed\r\n".encode())
        elif verb == "UID FETCH":
            uid = int(words[2])
            for number, item in enumerate(messages, 1):
                if item["uid"] != uid:
                    continue
                raw = pathlib.Path(item["file"]).read_bytes() if "file" in item else item["raw"].encode()
                if "PEEK" not in rest.upper():
                    state["seen"].add(uid)
                await send(b"* %d FETCH (UID %d BODY[] {%d}\r\n" % (number, uid, len(raw)) + raw + b")\r\n")
            await send(f"{tag} OK UID FETCH completed\r\n".encode())
            (log.path.parent / "seen.json").write_text(json.dumps(sorted(state["seen"])))
        elif verb == "LOGOUT":
            await send(f"* BYE logging out\r\n{tag} OK LOGOUT completed\r\n".encode())
            break
        else:
            await send(f"{tag} BAD unknown command\r\n".encode())
    writer.close()


# ---- SMTP ------------------------------------------------------------------------------

def read_back(data: bytes) -> dict:
    """The message as an independent parser sees it."""
    message = email.message_from_bytes(data, policy=email.policy.default)
    return {
        "headers": [[name, str(value)] for name, value in message.items()],
        "subject": str(message["Subject"]) if message["Subject"] is not None else None,
        "from": str(message["From"]),
        "to": str(message["To"]),
        "charset": message.get_content_charset(),
        "body": message.get_content().replace("\r\n", "\n") if message.get_content_type() == "text/plain" else None,
        "defects": [type(defect).__name__ for defect in message.defects],
    }


async def serve_smtp(reader, writer, config, log, folder, counter):
    async def send(text: str):
        writer.write(text.encode() + b"\r\n")
        await writer.drain()

    async def line_in() -> bytes:
        data = await reader.readline()
        if data:
            log.add(data)
        return data

    if config.get("cut_at") == "greeting":
        return cut(writer)
    await send(config.get("greeting", "220 sink.test ESMTP ready"))
    mechanisms = config.get("auth", "PLAIN LOGIN")
    user, password = config["user"], config["password"]
    while True:
        line = await line_in()
        if not line:
            break
        text = line.decode(errors="replace").rstrip("\r\n")
        verb = text.split(" ")[0].upper()
        if verb == "EHLO":
            lines = ["sink.test greets you"] + ([f"AUTH {mechanisms}"] if mechanisms else []) + ["8BITMIME", "SMTPUTF8"]
            await send("\r\n".join(f"250{'-' if i < len(lines) - 1 else ' '}{l}" for i, l in enumerate(lines)))
        elif text.upper().startswith("AUTH PLAIN "):
            given = base64.b64decode(text[11:]).split(b"\0")
            ok = given[1:] == [user.encode(), password.encode()]
            await send("235 2.7.0 Authentication successful" if ok else "535 5.7.8 Authentication credentials invalid")
        elif text.upper() == "AUTH LOGIN":
            await send("334 " + base64.b64encode(b"Username:").decode())
            got_user = base64.b64decode((await line_in()).strip())
            await send("334 " + base64.b64encode(b"Password:").decode())
            got_password = base64.b64decode((await line_in()).strip())
            ok = got_user == user.encode() and got_password == password.encode()
            await send("235 2.7.0 Authentication successful" if ok else "535 5.7.8 Authentication credentials invalid")
        elif verb == "MAIL" and "drip" in config:
            await talk_without_end(lambda data: send(data.decode()), b"250-still going", config, b"250 2.1.0 Ok")
        elif verb == "MAIL":
            await send("250 2.1.0 Ok")
        elif verb == "RCPT":
            refused = config.get("refuse_recipient")
            await send("550 5.1.1 No such user here" if refused and refused in text else "250 2.1.5 Ok")
        elif verb == "DATA":
            await send("354 End data with <CR><LF>.<CR><LF>")
            data = b""
            while True:
                chunk = await reader.readline()
                if not chunk or chunk == b".\r\n":
                    break
                data += chunk[1:] if chunk.startswith(b".") else chunk
            counter[0] += 1
            (folder / f"received-{counter[0]}.eml").write_bytes(data)
            (folder / f"received-{counter[0]}.json").write_text(json.dumps(read_back(data)))
            await send("250 2.0.0 Ok: queued")
        elif verb == "QUIT":
            await send("221 2.0.0 Bye")
            break
        else:
            await send("502 5.5.2 Command not recognized")
    writer.close()


async def main_server(kind: str, folder: pathlib.Path, config: dict) -> None:
    log = Log(folder / f"{kind}.log")
    context = tls_context(folder, config)
    state = {"seen": set()}
    counter = [0]
    if kind == "imap":
        handler = lambda r, w: serve_imap(r, w, config, log, state)
    else:
        handler = lambda r, w: serve_smtp(r, w, config, log, folder, counter)
    server = await asyncio.start_server(handler, "127.0.0.1", 0, ssl=context)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


# ---- dovecot ---------------------------------------------------------------------------

DOVECOT_CONF = """
base_dir = {dir}/run
state_dir = {dir}/state
log_path = {dir}/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = required
ssl_cert = <{dir}/server.pem
ssl_key = <{dir}/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login
first_valid_uid = {uid}
mail_location = maildir:{dir}/home/%u/Maildir
mail_log_prefix = "%s(%u): "
service imap-login {{
  inet_listener imap {{
    port = 0
  }}
  inet_listener imaps {{
    port = {port}
    ssl = yes
  }}
}}
service anvil {{
  chroot =
}}
service imap-login {{
  chroot =
}}
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {dir}/passwd
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={dir}/home/%u
}}
"""


def serve_dovecot(folder: pathlib.Path, config: dict) -> None:
    import os
    import pwd
    import signal
    import socket
    import time

    nobody = pwd.getpwnam("nobody")
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    maildir = folder / "home" / config["user"] / "Maildir"
    for part in ("cur", "new", "tmp"):
        (maildir / part).mkdir(parents=True, exist_ok=True)
    for number, item in enumerate(config.get("messages", []), 1):
        target = maildir / "cur" / f"{1700000000 + number}.M{number}P1.fixture:2,"
        target.write_bytes(pathlib.Path(item["file"]).read_bytes())
        os.utime(target, (item["mtime"], item["mtime"]))
    (folder / "passwd").write_text(f"{config['user']}:{{PLAIN}}{config['password']}\n")
    for sub in ("run", "state"):
        (folder / sub).mkdir(exist_ok=True)
    (folder / "dovecot.conf").write_text(DOVECOT_CONF.format(dir=folder, port=port, uid=nobody.pw_uid,
                                                             gid=nobody.pw_gid))
    os.chmod(folder, 0o755)
    for path in [folder / "home", *(folder / "home").rglob("*")]:
        os.chown(path, nobody.pw_uid, nobody.pw_gid)
    server = subprocess.Popen(["dovecot", "-F", "-c", str(folder / "dovecot.conf")])

    # Only asks dovecot to stop: waiting here, inside the wait below, would deadlock.
    signal.signal(signal.SIGTERM, lambda *_: server.terminate())
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            break
        except OSError:
            time.sleep(0.05)
    print(port, flush=True)
    server.wait()


if __name__ == "__main__" and sys.argv[1] == "dovecot":
    serve_dovecot(pathlib.Path(sys.argv[2]), json.loads(pathlib.Path(sys.argv[3]).read_text()))
elif __name__ == "__main__":
    if sys.argv[1] == "certs":
        make_certs(pathlib.Path(sys.argv[2]))
    else:
        asyncio.run(main_server(sys.argv[1], pathlib.Path(sys.argv[2]), json.loads(pathlib.Path(sys.argv[3]).read_text())))
