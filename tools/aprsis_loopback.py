# A loopback APRS-IS server for tools/desktop-first-run: greets, answers the
# login after a second and a half (a slow verdict), logs every line to argv[1].
import socket, sys, threading, time
log = open(sys.argv[1], "a", buffering=1)
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 14580)); srv.listen(4)
def serve(c):
    c.sendall(b"# aprsc 2.1.14-test\r\n")
    f = c.makefile("rb")
    for raw in f:
        line = raw.decode("latin-1").rstrip("\r\n")
        log.write("%s %s\n" % (time.strftime("%H:%M:%S"), line))
        if line.startswith("user "):
            w = line.split()
            ok = "verified" if len(w) > 3 and w[3] != "-1" else "unverified"
            time.sleep(1.5)  # a slow verdict
            c.sendall(("# logresp %s %s, server T2TEST\r\n" % (w[1], ok)).encode())
            c.sendall(b"W3AAA>APRS,TCPIP*,qAC,T2TEST:!3859.00N/07629.00W-loopback test\r\n")
while True:
    c, _ = srv.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
