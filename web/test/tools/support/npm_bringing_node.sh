#!/bin/sh
# Stands in for npm ci: "installs" a Node that answers as version $BROUGHT_NODE does, where the
# lock file's would be, without asking the registry for anything.
if [ "$1" != ci ] || [ ! -f package-lock.json ]; then
  echo "npm_bringing_node.sh: not npm ci" >&2
  exit 1
fi
mkdir -p node_modules/.bin
printf '#!/bin/sh\necho %s\n' "$BROUGHT_NODE" >node_modules/.bin/node
chmod +x node_modules/.bin/node
